#pragma once

#include <QTextDocument>

namespace platform {

// A rich-text document that loads nothing from outside itself: the only
// resources it has are images embedded in it as base64 "data:" addresses
// ("data:image/png;base64,..."); every other address (files, the
// application's resources, the network) gives nothing. A document filled
// with text from the book can so never reach a file by a crafted address.
class EmbeddedDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit EmbeddedDocument(QObject* parent = nullptr);

    // The bytes of an embedded base64 "data:" address; none for any other.
    static QByteArray embeddedData(const QUrl& address);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

} // namespace platform
