#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

namespace quor::test {

// Texts that people type and paste into a book and that naive code breaks:
// quoting and escape characters of SQL, LIKE patterns, format strings,
// template placeholders, markup, line and field separators, a spreadsheet
// formula, letters beyond ASCII and beyond the Basic Multilingual Plane,
// right-to-left text, the empty text and blanks. Every one of them must come
// back exactly as typed wherever the book's text goes.
struct HostileText {
    const char* name;
    QString text;
};

// The whole corpus; each text fits a column of 50 characters (the codes),
// and a test of a shorter column takes the texts that fit it.
const QList<HostileText>& hostileTexts();

// The corpus without the empty text, which a code field refuses.
QList<HostileText> hostileTextsExceptEmpty();

// A text of exactly `length` characters (Unicode code points, as the
// columns count them) mixing ASCII, letters beyond ASCII and characters
// outside the Basic Multilingual Plane, so that a count in UTF-16 units or
// in bytes gets it wrong. `seed` varies the start, so that several such
// texts differ.
QString textOfLength(int length, int seed = 0);

// The fields of the data rows of an export text written by the export rules
// (every field in double quotes; inside one a backslash doubled and a double
// quote and a line feed preceded by a backslash; rows ended by a line feed).
// A text that breaks the rules gives what was read up to the fault and sets
// *fault.
QList<QStringList> readExportRows(const QString& text, QChar separator, QString* fault = nullptr);

// A text as an outline's export writes it: blanks and tabs trimmed at both
// ends.
QString outlineExportText(const QString& text);

// Whether `printed` (pdftotext's text of a page or a document) shows `text`
// as typed, where plain-text layout allows: runs of blanks and line breaks
// in either may stand for each other, since a printed line break or a
// wrapped field shows as one. Characters outside the Basic Multilingual
// Plane are left out: the PDF writer draws them without text to read back.
bool printedTextShows(const QString& printed, const QString& text);

} // namespace quor::test
