#pragma once

#include "printing/PrintTableView.h"

// The printed pages of an outline view: the rows it shows (top-level items
// and the children of expanded items), with the outline column indented by
// three blanks per level.
class PrintOutlineView : public PrintTableView {
protected:
    bool checkIndentColumn(const platform::TableColumn& column) const override;
    int indentLevelForRow(int row) const override;
};
