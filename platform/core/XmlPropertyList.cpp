/*
 * Converts QVariant trees to and from XML property-list text. Writing recurses through writeValue,
 * writeDictionary and writeArray, mapping each QVariant type to an element. Reading recurses
 * through readValue and readContainer with a depth limit. Any unexpected element, number, base64
 * text or date fails the whole read with nullopt, rather than giving a partial tree.
 */
#include "platform/core/XmlPropertyList.h"

#include <QDateTime>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace platform {

namespace {

// Deeper trees are refused when read, so that a damaged file cannot exhaust
// the stack.
constexpr int maximumDepth = 256;

// This is declared ahead because writeDictionary and writeArray recurse into it.
void writeValue(QXmlStreamWriter& writer, const QVariant& value);

// Whether XML 1.0 text can hold the UTF-16 code unit on its own; a surrogate
// it holds only as half of a pair.
bool isXmlCharacter(char16_t unit)
{
    // For example, 0x1F, any unit from 0xD800 to 0xDFFF, and 0xFFFE or 0xFFFF all give false.
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit < 0xD800)
           || (unit >= 0xE000 && unit < 0xFFFE);
}

// An element holding a text. XML cannot carry most control characters, an
// unpaired surrogate, U+FFFE or U+FFFF: each is written as U+FFFD, so that
// one odd text cannot leave the whole file unreadable. A carriage return goes
// as a character reference, as a reader turns a literal one into a line feed.
void writeText(QXmlStreamWriter& writer, const QString& element, const QString& text)
{
    writer.writeStartElement(element);
    QString run;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text.at(index);
        if (unit == u'\r') {
            // The pending run is flushed before the reference so that the text keeps its order.
            writer.writeCharacters(std::exchange(run, QString()));
            writer.writeEntityReference(QStringLiteral("#13"));
        } else if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            run += unit;
            // A valid pair is copied whole, and the index skips past its low surrogate.
            run += text.at(++index);
        } else {
            // A lone surrogate or a control character becomes U+FFFD.
            run += isXmlCharacter(unit.unicode()) ? unit : QChar(QChar::ReplacementCharacter);
        }
    }
    writer.writeCharacters(run);
    writer.writeEndElement();
}

void writeDictionary(QXmlStreamWriter& writer, const QVariantMap& dictionary)
{
    writer.writeStartElement(QStringLiteral("dict"));
    // QVariantMap iterates in key order, so keys are written sorted.
    for (auto entry = dictionary.cbegin(); entry != dictionary.cend(); ++entry) {
        writeText(writer, QStringLiteral("key"), entry.key());
        writeValue(writer, entry.value());
    }
    writer.writeEndElement();
}

void writeArray(QXmlStreamWriter& writer, const QVariantList& array)
{
    writer.writeStartElement(QStringLiteral("array"));
    for (const QVariant& element : array)
        writeValue(writer, element);
    writer.writeEndElement();
}

void writeValue(QXmlStreamWriter& writer, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        writeDictionary(writer, value.toMap());
        break;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // A QStringList is written as an array and reads back as a QVariantList of strings.
        writeArray(writer, value.toList());
        break;
    case QMetaType::Bool:
        writer.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        // Signed widths are written as decimal qint64 text.
        writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned widths go through quint64, so values above the qint64 maximum, such as
        // 18446744073709551615, are written exactly.
        writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        writer.writeTextElement(QStringLiteral("real"),
                                QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    case QMetaType::QByteArray:
        writer.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QDateTime:
        // Dates are written in UTC, in ISO format.
        writer.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        break;
    default:
        // Any type without a case is written as its toString() text and reads back as a string.
        writeText(writer, QStringLiteral("string"), value.toString());
        break;
    }
}

std::optional<QVariant> readValue(QXmlStreamReader& reader, int depth);

// Reads the children of the current <array> or <dict> up to its end element.
std::optional<QVariant> readContainer(QXmlStreamReader& reader, int depth, bool isDictionary)
{
    QVariantList array;
    QVariantMap dictionary;
    // readNextStartElement returns false at the container's end element or on an error; the check
    // below tells the two apart.
    while (reader.readNextStartElement()) {
        QString key;
        if (isDictionary) {
            // A dict's children must pair a <key> with a value. A value without a key, or a key
            // without a value, fails the read.
            if (reader.name() != QLatin1String("key"))
                return std::nullopt;
            key = reader.readElementText();
            if (!reader.readNextStartElement())
                return std::nullopt;
        }
        std::optional<QVariant> element = readValue(reader, depth + 1);
        if (!element)
            return std::nullopt;
        // For a repeated key, insert keeps the last value.
        if (isDictionary)
            dictionary.insert(key, *element);
        else
            array.append(*element);
    }
    if (reader.hasError())
        return std::nullopt;
    return isDictionary ? QVariant(dictionary) : QVariant(array);
}

std::optional<QVariant> readInteger(const QString& text)
{
    bool ok = false;
    // The signed form is tried first: "-5" reads as a qint64. "18446744073709551615" fails as
    // signed and reads as a quint64. An unsigned value that fits in qint64 reads back as signed.
    const qint64 number = text.toLongLong(&ok);
    if (ok)
        return QVariant(number);
    const quint64 large = text.toULongLong(&ok);
    return ok ? std::optional<QVariant>(QVariant(large)) : std::nullopt;
}

// Reads the value whose start element is current, up to its end element.
std::optional<QVariant> readValue(QXmlStreamReader& reader, int depth)
{
    // The root is depth 0 and each nested level adds 1, so an element 257 levels deep fails the
    // read.
    if (depth > maximumDepth)
        return std::nullopt;
    const QString element = reader.name().toString();
    if (element == QLatin1String("dict") || element == QLatin1String("array"))
        return readContainer(reader, depth, element == QLatin1String("dict"));
    if (element == QLatin1String("true") || element == QLatin1String("false")) {
        // true and false take no content, and anything inside them is skipped.
        reader.skipCurrentElement();
        return QVariant(element == QLatin1String("true"));
    }
    // readElementText sets an error if a leaf element holds child elements.
    const QString text = reader.readElementText();
    if (reader.hasError())
        return std::nullopt;
    bool ok = false;
    if (element == QLatin1String("string"))
        return QVariant(text);
    if (element == QLatin1String("integer"))
        return readInteger(text.trimmed());
    if (element == QLatin1String("real")) {
        const double number = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (element == QLatin1String("data")) {
        // AbortOnBase64DecodingErrors makes invalid characters fail the decode instead of being
        // skipped.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional<QVariant>(QVariant(*decoded)) : std::nullopt;
    }
    if (element == QLatin1String("date")) {
        const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        return date.isValid() ? std::optional<QVariant>(QVariant(date.toUTC())) : std::nullopt;
    }
    // Any other element name fails the read.
    return std::nullopt;
}

} // namespace

QByteArray XmlPropertyList::write(const QVariant& root)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("plist"));
    // The version attribute is written, but read() does not check it.
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(writer, root);
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

std::optional<QVariant> XmlPropertyList::read(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // The document's root element must be <plist>.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist"))
        return std::nullopt;
    // An empty <plist> fails the read.
    if (!reader.readNextStartElement())
        return std::nullopt;
    std::optional<QVariant> root = readValue(reader, 0);
    if (!root)
        return std::nullopt;
    // Nothing but the end of <plist> may follow the root value.
    if (reader.readNextStartElement() || reader.hasError())
        return std::nullopt;
    return root;
}

} // namespace platform
