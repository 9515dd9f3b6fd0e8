#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>
#include <QStringList>

// The rows of one statement, read forward once. A driver supplies next(),
// fieldAtIndex() and fieldNameAtIndex(); this base turns them into records.
// A result set owns its native statement or result and frees it when it goes;
// the records it makes stay valid after it is gone.
class RVResultSet {
public:
    virtual ~RVResultSet();
    RVResultSet(const RVResultSet&) = delete;
    RVResultSet& operator=(const RVResultSet&) = delete;

    int columnCount() const { return columnCount_; }
    void setColumnCount(int count) { columnCount_ = count; }

    // Every remaining row as a record (an empty list when none remain). Rows
    // end early only when stepping failed; error() then tells why.
    Array resultAsArrayOfDict();
    // The current row as a new record whose keys are the column names in
    // column order. When two columns share a name (a join of two tables with a
    // common column), the later value replaces the earlier, and the key keeps
    // the earlier column's place.
    Record resultRowAsDictionary();

    // Advances to the next row; false at the end and when stepping failed.
    virtual bool next() = 0;
    // The value of one column of the current row (0 <= index < columnCount()).
    virtual Value fieldAtIndex(int index) = 0;
    // The name of one column.
    virtual QString fieldNameAtIndex(int index) = 0;
    // The error text of a step that failed ("SQLite error: ...\nSQL statement:
    // ...\n\n" in the driver's form); empty while the rows ended normally.
    virtual QString error() const { return QString(); }

protected:
    RVResultSet() = default;

private:
    // The column names, asked for once per result set.
    void loadColumnNames();

    int columnCount_ = 0;
    bool namesLoaded_ = false;
    bool namesDistinct_ = true;
    QStringList names_;
};
