/*
 * Indents only the outline view's outline column, by each row's level as the view reports it.
 */
#include "printing/PrintOutlineView.h"

#include "platform/ui/TabularView.h"

bool PrintOutlineView::checkIndentColumn(const platform::TableColumn& column) const
{
    return column.identifier == printedView()->outlineTableColumn();
}

int PrintOutlineView::indentLevelForRow(int row) const
{
    return printedView()->levelForRow(row);
}
