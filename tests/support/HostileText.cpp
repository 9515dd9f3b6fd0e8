/*
 * Supplies test texts that stress quoting, escaping, format placeholders, markup, line breaks and
 * Unicode, along with readers that check what export and print make of them. hostileTexts builds
 * its list once and returns the same list on every call; hostileTextsExceptEmpty and textOfLength
 * derive further inputs from it. readExportRows parses export text in a strict form: every field
 * in double quotes, backslash escapes, a separator between fields and a line feed after each row.
 * It reports the first place that breaks this form. outlineExportText and printedTextShows make
 * exported and printed text comparable with the texts that were put in.
 */
#include "support/HostileText.h"

#include <QRegularExpression>

namespace quor::test {

const QList<HostileText>& hostileTexts()
{
    // A function-local static, so the list is built on the first call and shared after that.
    static const QList<HostileText> texts{
        {"SingleQuote", QStringLiteral("O'Brien")},
        {"DoubledQuote", QStringLiteral("''")},
        {"DoubleQuotes", QStringLiteral("say \"hi\"")},
        {"Backslash", QStringLiteral("C:\\new\\table")},
        {"TrailingBackslash", QStringLiteral("end\\")},
        {"Backquote", QStringLiteral("`acct`")},
        {"Percent", QStringLiteral("50% off")},
        {"Underscore", QStringLiteral("a_b")},
        {"FormatObject", QStringLiteral("%@ %s")},
        {"FormatInteger", QStringLiteral("%d %ld")},
        {"QtArgument", QStringLiteral("%1 %2")},
        {"Placeholder", QStringLiteral("{DETAILS}")},
        {"CompanyPlaceholder", QStringLiteral("{COMPANY_NAME}")},
        {"DetailsMarker", QStringLiteral("<!-- {DETAILS} -->")},
        {"Bold", QStringLiteral("<b>bold</b>")},
        {"Script", QStringLiteral("<script>alert(1)</script>")},
        {"Entity", QStringLiteral("&amp; &lt;")},
        {"LineFeed", QStringLiteral("two\nlines")},
        {"CarriageReturn", QStringLiteral("two\rlines")},
        {"Tab", QStringLiteral("tab\there")},
        {"CommaSemicolon", QStringLiteral("a,b;c")},
        {"Formula", QStringLiteral("=SUM(A1:A9)")},
        {"BeyondAscii", QStringLiteral("é ß Ω 漢字")},
        {"OutsideBmp", QStringLiteral("smile 😀")},
        {"RightToLeft", QStringLiteral("שלום עולם")},
        {"OnlySpaces", QStringLiteral("   ")},
        {"Empty", QString()},
    };
    return texts;
}

// Only the "Empty" entry is dropped. "OnlySpaces" stays, because three spaces are not an empty
// string.
QList<HostileText> hostileTextsExceptEmpty()
{
    QList<HostileText> texts;
    for (const HostileText& text : hostileTexts())
        if (!text.text.isEmpty())
            texts.append(text);
    return texts;
}

// length counts code points, not QString units: textOfLength(3, 2) is "漢😀'", which has a size of
// 4.
QString textOfLength(int length, int seed)
{
    // Each piece is one code point; the emoji is two UTF-16 units and four
    // UTF-8 bytes, the other letters beyond ASCII two or three bytes.
    static const QStringList pieces{QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("漢"),
                                    QStringLiteral("😀"), QStringLiteral("'"), QStringLiteral("%")};
    QString text;
    for (int index = 0; index < length; ++index)
        text += pieces.at((index + seed) % pieces.size());
    return text;
}

QList<QStringList> readExportRows(const QString& text, QChar separator, QString* fault)
{
    QList<QStringList> rows;
    QStringList row;
    qsizetype at = 0;
    // On failure the rows already read, plus any partly read row, are still returned, so a caller
    // can see how far parsing got. fault names the character index where it stopped.
    const auto fail = [&](const QString& why) {
        if (fault)
            *fault = QStringLiteral("%1 at character %2").arg(why).arg(at);
        if (!row.isEmpty())
            rows.append(row);
        return rows;
    };
    while (at < text.size()) {
        // Every field must open with a double quote, so any unquoted text is refused at once. An
        // empty text gives no rows and no fault.
        if (text.at(at) != QLatin1Char('"'))
            return fail(QStringLiteral("a field that does not start with a double quote"));
        ++at;
        QString field;
        bool closed = false;
        while (at < text.size()) {
            const QChar character = text.at(at++);
            if (character == QLatin1Char('\\')) {
                if (at >= text.size())
                    return fail(QStringLiteral("a backslash at the end"));
                const QChar escaped = text.at(at++);
                // Only a backslash, a double quote or a line feed may follow a backslash. The
                // escaped character enters the field as it is, so a backslash before a line feed
                // keeps a real line break inside the field.
                if (escaped != QLatin1Char('\\') && escaped != QLatin1Char('"') && escaped != QLatin1Char('\n'))
                    return fail(QStringLiteral("a backslash before '%1'").arg(escaped));
                field += escaped;
            } else if (character == QLatin1Char('"')) {
                closed = true;
                break;
            } else {
                field += character;
            }
        }
        if (!closed)
            return fail(QStringLiteral("a field without its closing double quote"));
        row.append(field);
        if (at < text.size() && text.at(at) == separator) {
            ++at;
        } else if (at < text.size() && text.at(at) == QLatin1Char('\n')) {
            ++at;
            rows.append(row);
            row.clear();
        } else {
            return fail(QStringLiteral("a field followed by neither the separator nor a line feed"));
        }
    }
    // Text whose last row lacks its line feed is refused, but the rows read so far still come
    // back.
    if (!row.isEmpty())
        return fail(QStringLiteral("a last row without its line feed"));
    return rows;
}

// Takes only spaces and tabs off both ends, keeping line breaks, unlike QString::trimmed. For
// example, "\tINV-1  " becomes "INV-1".
QString outlineExportText(const QString& text)
{
    const auto blank = [](QChar character) { return character == QLatin1Char(' ') || character == QLatin1Char('\t'); };
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && blank(text.at(first)))
        ++first;
    while (end > first && blank(text.at(end - 1)))
        --end;
    return text.mid(first, end - first);
}

namespace {

// Blanks and line breaks as single blanks; without the directional marks
// pdftotext puts around right-to-left text.
QString blanksJoined(const QString& text)
{
    // Static, so each pattern is compiled once and reused on later calls.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return QString(text).remove(marks).replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace

bool printedTextShows(const QString& printed, const QString& text)
{
    // The PDF writer draws characters outside the Basic Multilingual Plane
    // but gives them no text that pdftotext can read back.
    QString drawn;
    // Characters above U+FFFF are left out of the wanted text, so "smile 😀" is looked for as
    // "smile".
    for (const char32_t character : text.toUcs4())
        if (character <= 0xFFFF)
            drawn += QChar(char16_t(character));
    const QString wanted = blanksJoined(drawn);
    // A wanted text that ends up empty (empty, only spaces, or only characters outside the Basic
    // Multilingual Plane) always counts as shown.
    return wanted.isEmpty() || blanksJoined(printed).contains(wanted);
}

} // namespace quor::test
