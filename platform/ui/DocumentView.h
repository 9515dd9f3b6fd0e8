#pragma once

#include <QString>
#include <QTextBrowser>

#include <memory>

namespace platform {

class EmbeddedDocument;
class PrintOperation;

// Shows an HTML document (Qt's rich-text subset: tables with borders and
// backgrounds, fonts, embedded images) and prints it. The document is
// read-only, follows no link and loads nothing from outside itself: images
// come only as base64 "data:" addresses (see EmbeddedDocument).
class DocumentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit DocumentView(QWidget* parent = nullptr);

    // Shows the HTML text as the document.
    void setDocumentHtml(const QString& html);
    QString documentHtml() const { return html_; }

    // A print of a copy of the document laid out on the pages of the shared
    // page setup (the area within its margins), backgrounds included; its
    // panel comes up as a sheet when the operation runs on a window.
    std::shared_ptr<PrintOperation> printOperation() const;

private:
    EmbeddedDocument* embedded_;
    QString html_;
};

} // namespace platform
