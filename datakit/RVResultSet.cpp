/*
 * Turns a driver's rows into records. The column names are read once, on the first row, and when
 * they are distinct every row shares that one key list.
 */
#include "datakit/RVResultSet.h"

RVResultSet::~RVResultSet() = default;

Array RVResultSet::resultAsArrayOfDict()
{
    Array rows;
    // Stops at the first false from next(), whether the rows ended or a step failed.
    while (next())
        rows.append(resultRowAsDictionary());
    return rows;
}

void RVResultSet::loadColumnNames()
{
    names_.reserve(columnCount_);
    for (int i = 0; i < columnCount_; ++i)
        names_.append(fieldNameAtIndex(i));
    QStringList distinct = names_;
    // removeDuplicates returns how many names it dropped, so zero means every name is distinct.
    namesDistinct_ = distinct.removeDuplicates() == 0;
    namesLoaded_ = true;
}

Record RVResultSet::resultRowAsDictionary()
{
    if (!namesLoaded_)
        loadColumnNames();
    // Distinct names: every row shares the one key list.
    if (namesDistinct_) {
        QList<Value> values;
        values.reserve(columnCount_);
        for (int i = 0; i < columnCount_; ++i)
            values.append(fieldAtIndex(i));
        return Record::withDistinctKeys(names_, std::move(values));
    }
    Record row(columnCount_);
    for (int i = 0; i < columnCount_; ++i)
        row.setObject(fieldAtIndex(i), names_.at(i));
    return row;
}
