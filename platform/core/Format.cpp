/*
 * Fills printf-style format texts from a list of QVariant arguments. format scans for '%';
 * parseDirective reads an optional "n$" position, flags, width, precision and length modifiers
 * into a Directive; fill renders one argument, %@ and %s as text through describe and %d, %i and
 * %u through fillInteger. Arguments are taken in order unless a directive names its position. A
 * directive with an unknown conversion, or one cut off by the end of the text, is copied as it
 * stands and takes no argument; a missing argument is an invalid QVariant, which shows as "(null)"
 * in text and 0 as an integer.
 */
#include "platform/core/Format.h"

#include <QLocale>

#include <optional>

namespace platform {

namespace {

// One parsed "%..." directive.
struct Directive {
    std::optional<qsizetype> position;   // from "%2$@", counted from 0
    bool leftAlign = false;
    bool zeroPad = false;
    // '+' wins over ' ' whichever of them comes first in the flags.
    QChar signChar;                      // '+' or ' ' before non-negative numbers, or null
    qsizetype width = 0;
    std::optional<qsizetype> precision;
    QChar conversion;
};

// Reads decimal digits from index and leaves index past them; 0 when there are none. At index 0 of
// "12$" it gives 12 and leaves index at 2.
qsizetype readNumber(const QString& text, qsizetype& index)
{
    qsizetype number = 0;
    while (index < text.size() && text[index].isDigit())
        number = number * 10 + text[index++].digitValue();
    return number;
}

// Parses the directive whose "%" stands at `start`. On success `end` is the
// index after its conversion character.
std::optional<Directive> parseDirective(const QString& text, qsizetype start, qsizetype& end)
{
    Directive directive;
    qsizetype index = start + 1;

    // 1. An argument position "n$".
    const qsizetype digitsStart = index;
    const qsizetype number = readNumber(text, index);
    // Only a positive number followed by '$' is a position; otherwise the digits are read again as
    // flags and width. In "%05d" the 5 is not followed by '$', so the '0' becomes the zero-pad
    // flag and 5 the width; "%0$@" names no position.
    if (index > digitsStart && index < text.size() && text[index] == u'$' && number > 0) {
        directive.position = number - 1;
        ++index;
    } else {
        index = digitsStart;
    }

    // 2. Flags.
    for (; index < text.size(); ++index) {
        const QChar flag = text[index];
        if (flag == u'-')
            directive.leftAlign = true;
        else if (flag == u'0')
            directive.zeroPad = true;
        else if (flag == u'+' || (flag == u' ' && directive.signChar != u'+'))
            directive.signChar = flag;
        else if (flag != u'#')
            break;
    }

    // 3. Width and precision.
    directive.width = readNumber(text, index);
    // A '.' without digits gives precision 0.
    if (index < text.size() && text[index] == u'.') {
        ++index;
        directive.precision = readNumber(text, index);
    }

    // 4. Length modifiers: every integer argument is 64 bits wide already.
    while (index < text.size() && QStringView(u"hlqjzt").contains(text[index]))
        ++index;

    // With no conversion character before the end, end stays where format set it, just past the
    // '%', so only that '%' is copied and the rest is read as plain text.
    if (index >= text.size())
        return std::nullopt;
    directive.conversion = text[index];
    end = index + 1;
    return directive;
}

QString describe(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::Double:
        // Doubles print in their shortest round-trip form (0.1 as "0.1"); booleans as 1 or 0.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// The argument's bits as a 64-bit integer; texts are parsed, reals truncated.
quint64 integerBits(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        return value.toULongLong();
    case QMetaType::QString:
        // Trimmed text is parsed as a signed integer; text that does not read, such as "abc" or
        // "12.5", gives 0.
        return static_cast<quint64>(value.toString().trimmed().toLongLong());
    case QMetaType::Double:
        // The cast to qint64 truncates toward zero, so -2.7 becomes -2.
        return static_cast<quint64>(static_cast<qint64>(value.toDouble()));
    default:
        return static_cast<quint64>(value.toLongLong());
    }
}

QString padded(const QString& text, const Directive& directive, QChar padding)
{
    // Width is a minimum. Left alignment always pads with spaces on the right, so it overrides the
    // padding asked for.
    if (text.size() >= directive.width)
        return text;
    return directive.leftAlign ? text.leftJustified(directive.width, u' ')
                               : text.rightJustified(directive.width, padding);
}

QString fillInteger(const Directive& directive, const QVariant& value)
{
    // 1. Sign and magnitude, unsigned for %u.
    const quint64 bits = integerBits(value);
    const bool isUnsigned = directive.conversion == u'u';
    // For %u the bits print unsigned: -1 shows as 18446744073709551615. For a signed negative, 0 -
    // bits negates in unsigned arithmetic, so even the smallest qint64 prints exactly as
    // 9223372036854775808 after the '-'.
    const bool negative = !isUnsigned && static_cast<qint64>(bits) < 0;
    const quint64 magnitude = negative ? 0 - bits : bits;
    QString digits = QString::number(magnitude);

    // 2. The precision is a minimum number of digits; it turns zero padding off.
    if (directive.precision)
        digits = digits.rightJustified(*directive.precision, u'0');
    // The '+' or ' ' flag applies only to non-negative signed conversions; %u never shows a sign.
    QString sign;
    if (negative)
        sign = QStringLiteral("-");
    else if (!isUnsigned && !directive.signChar.isNull())
        sign = directive.signChar;

    // 3. Zero padding goes between the sign and the digits.
    if (directive.zeroPad && !directive.leftAlign && !directive.precision)
        return sign + digits.rightJustified(directive.width - sign.size(), u'0');
    // Zero padding above, e.g. %+05d of 42, gives "+0042": width less the sign's length in zeros.
    // Otherwise spaces pad the signed number as a whole: %5d of -42 gives "  -42".
    return padded(sign + digits, directive, u' ');
}

QString fillText(const Directive& directive, const QVariant& value)
{
    QString text = describe(value);
    // Precision cuts the text before padding: %.3@ of "abcdef" gives "abc".
    if (directive.precision)
        text.truncate(*directive.precision);
    return padded(text, directive, u' ');
}

std::optional<QString> fill(const Directive& directive, const QVariant& value)
{
    // Only these five conversions fill; any other gives nothing, and format copies the directive
    // as it stands.
    switch (directive.conversion.unicode()) {
    case u'@':
    case u's':
        return fillText(directive, value);
    case u'd':
    case u'i':
    case u'u':
        return fillInteger(directive, value);
    default:
        return std::nullopt;
    }
}

} // namespace

QString format(const QString& formatText, std::initializer_list<FormatArg> arguments)
{
    return format(formatText, QList<FormatArg>(arguments));
}

QString format(const QString& formatText, const QList<FormatArg>& arguments)
{
    QString result;
    result.reserve(formatText.size());
    qsizetype nextArgument = 0;
    qsizetype index = 0;
    while (index < formatText.size()) {
        const qsizetype percent = formatText.indexOf(u'%', index);
        if (percent < 0) {
            result += QStringView(formatText).mid(index);
            break;
        }
        result += QStringView(formatText).mid(index, percent - index);
        // "%%" writes a single '%' and takes no argument.
        if (percent + 1 < formatText.size() && formatText[percent + 1] == u'%') {
            result += u'%';
            index = percent + 2;
            continue;
        }
        qsizetype end = percent + 1;
        const std::optional<Directive> directive = parseDirective(formatText, percent, end);
        std::optional<QString> filled;
        if (directive) {
            const qsizetype position = directive->position.value_or(nextArgument);
            // A position past the end of the list gives an invalid QVariant, rendered as "(null)"
            // or 0.
            const QVariant value = position < arguments.size() ? arguments[position].value() : QVariant();
            filled = fill(*directive, value);
            // Only directives without a position advance the running counter, so "%2$@ %@" shows
            // the second argument and then the first.
            if (filled && !directive->position)
                ++nextArgument;
        }
        // A directive that does not fill is copied from its '%' to its end: "%5k" stays "%5k".
        result += filled ? *filled : QStringView(formatText).mid(percent, end - percent).toString();
        index = end;
    }
    return result;
}

} // namespace platform
