/*
 * Builds the shared print-test fixtures and reads printed PDFs back through the pdfinfo,
 * pdftotext, pdfimages and pdffonts tools. Each reader runs its tool through output(), so a tool
 * that fails or hangs becomes a test failure and an empty text, and the test goes on. The parsers
 * below then find no match and return zero, empty or default values. pdfInfo picks one "Field:
 * value" line from pdfinfo's listing, and the page count and page size are parsed from it.
 */
#include "ListFixtures.h"

#include "platform/core/NumberFormatter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "support/PrintedPdf.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace printingtest {

namespace {

// Waits at most 30 seconds. A timeout, a start that fails or a non-zero exit adds a non-fatal
// failure with the tool's error output and returns an empty text. Otherwise it returns standard
// output decoded as UTF-8.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString& pdf, const QString& field)
{
    // MultilineOption lets ^ and $ match at each line of the listing. The field goes into the
    // pattern as it is, so "Page size" matches its own line.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    // A listing line "Pages:  3" gives "3". When nothing matches, the result is an empty text, and
    // pdfPageCount turns that into 0.
    return line.match(output(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

} // namespace

platform::PrintInfo paperOfSize(const QSizeF& size)
{
    platform::PrintInfo paper;
    // The size is read in points, so QSizeF(595, 842) is a portrait A4 sheet.
    paper.setPageSize(QPageSize(size, QPageSize::Point, QStringLiteral("Test paper")));
    // Only the side margins are set; top and bottom keep PrintInfo's defaults.
    paper.setLeftMargin(36);
    paper.setRightMargin(36);
    return paper;
}

std::shared_ptr<const platform::ValueFormatter> moneyFormatter()
{
    auto numbers = std::make_shared<platform::NumberFormatter>();
    numbers->setLocale(QStringLiteral("en_US"));
    // The part after ';' formats negative values: -5 prints as "(5.00)" and 1234 as "1,234.00".
    numbers->setFormat(QStringLiteral("#,##0.00;(#,##0.00)"));
    return std::make_shared<platform::NumberValueFormatter>(numbers);
}

QString printedToPdf(const QString& pdf, const std::function<void()>& print)
{
    // Returns the path it was given, so a caller can pass the result straight to the pdf readers.
    quor::test::printedToPdfFile(pdf, print);
    return pdf;
}

int pdfPageCount(const QString& pdf)
{
    return pdfInfo(pdf, QStringLiteral("Pages")).toInt();
}

QSizeF pdfPageSize(const QString& pdf)
{
    // A value such as "595 x 842 pts (A4)" gives QSizeF(595, 842). With no match, both captures
    // are empty and the size is 0 x 0.
    const QRegularExpression size(QStringLiteral("^([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch match = size.match(pdfInfo(pdf, QStringLiteral("Page size")));
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QString pdfPageText(const QString& pdf, int page)
{
    const QString number = QString::number(page);
    // The same number after -f and -l limits the output to one page. -layout keeps the columns
    // side by side, so each printed row reads as one line. "-" sends the text to standard output.
    return output(QStringLiteral("pdftotext"), {"-layout", "-f", number, "-l", number, pdf, "-"});
}

QList<PrintedWord> pdfWords(const QString& pdf)
{
    const QString html = output(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    // One alternation walks the output in order. A "<page " match leaves every group unset, and
    // each word match captures xMin, yMin, xMax and the text. yMax must be present but is not
    // captured.
    const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<PrintedWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : tag.globalMatch(html)) {
        // Both groups are null only for the "<page " alternative, which marks the start of a new
        // page.
        if (match.captured(4).isNull() && match.captured(1).isNull()) {
            // Pages count from 1, because a page tag comes before that page's words.
            ++page;
            continue;
        }
        words.append(PrintedWord{page, match.captured(4), match.captured(1).toDouble(), match.captured(2).toDouble(),
                                 match.captured(3).toDouble()});
    }
    return words;
}

// pdfimages' listing: page, number, type, width, height, ... x-ppi, y-ppi, size, ratio.
QList<PrintedImage> pdfImages(const QString& pdf)
{
    QList<PrintedImage> images;
    const QStringList listing = output(QStringLiteral("pdfimages"), {"-list", pdf}).split(QLatin1Char('\n'));
    // mid(2) skips pdfimages' two header lines, the column titles and the rule under them.
    for (const QString& line : listing.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Lines with fewer than 14 fields, such as the empty text after the last line feed, are
        // skipped.
        if (fields.size() < 14)
            continue;
        images.append(PrintedImage{fields.at(0).toInt(), fields.at(3).toInt(), fields.at(4).toInt(),
                                   fields.at(12).toInt(), fields.at(13).toInt()});
    }
    return images;
}

QString pdfFonts(const QString& pdf)
{
    return output(QStringLiteral("pdffonts"), {pdf});
}

} // namespace printingtest
