/*
 * Limits a text document's resources to images carried in base64 data addresses. loadResource asks
 * embeddedData for the bytes and keeps them. Any other kind of resource, or any other address,
 * gives an empty value.
 */
#include "platform/ui/EmbeddedDocument.h"

#include <QUrl>
#include <QVariant>

namespace platform {

EmbeddedDocument::EmbeddedDocument(QObject* parent) : QTextDocument(parent) {}

// "data:<media type>;base64,<text>": the media type is not trusted, the
// image reader finds the format from the bytes.
QByteArray EmbeddedDocument::embeddedData(const QUrl& address)
{
    if (address.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return {};
    const QString path = address.path(QUrl::FullyEncoded);
    const qsizetype comma = path.indexOf(QLatin1Char(','));
    // An address with no comma gives nothing, and so does one without ";base64" just before the
    // comma, such as a plain-text data address.
    if (comma < 0 || !path.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return {};
    // The payload is percent-decoded first, since the address may carry it encoded.
    return QByteArray::fromBase64(QUrl::fromPercentEncoding(path.mid(comma + 1).toLatin1()).toLatin1());
}

QVariant EmbeddedDocument::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    const QByteArray bytes = embeddedData(name);
    if (bytes.isEmpty())
        return {};
    // The bytes are kept under the address, so a repeated image is not decoded again.
    addResource(type, name, bytes);
    return bytes;
}

} // namespace platform
