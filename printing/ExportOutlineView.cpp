/*
 * Trims blanks and tabs from both ends of text cell values before export, leaving other values and
 * inner whitespace as they are.
 */
#include "printing/ExportOutlineView.h"

namespace {

bool isBlankOrTab(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

QString trimmedOfBlanksAndTabs(const QString& text)
{
    // Only blanks and tabs are trimmed, not line feeds; an all-blank text becomes empty, since end
    // stops at first.
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isBlankOrTab(text.at(first)))
        ++first;
    while (end > first && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.sliced(first, end - first);
}

} // namespace

Value ExportOutlineView::objectValueForTableColumn(const platform::TableColumn& column, int row) const
{
    const Value value = ExportTableView::objectValueForTableColumn(column, row);
    return value.isText() ? Value(trimmedOfBlanksAndTabs(value.text())) : value;
}
