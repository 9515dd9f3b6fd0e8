#pragma once

#include "printing/ExportTableView.h"

// Exports an outline view: the rows it shows (top-level items and the
// children of expanded items), never indented, with text values trimmed of
// blanks and tabs at both ends.
class ExportOutlineView : public ExportTableView {
protected:
    Value objectValueForTableColumn(const platform::TableColumn& column, int row) const override;
};
