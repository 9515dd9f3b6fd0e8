#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <QString>
#include <QStringList>

#include <optional>

// A text too long for its column, found before it is written: MySQL outside
// strict mode would cut it silently, PostgreSQL refuses it with its own
// error, and SQLite keeps what no other back end can take.
struct TextTooLong {
    QString column;
    // The characters the column holds.
    qint64 length = 0;
};

// The first text value of `record` (only the `keys` given, or every column
// when none are) longer than its column in the schema holds, counted in
// characters (code points) as the back ends count them.
inline std::optional<TextTooLong> firstTextTooLong(const Record& record, const Array& schema,
                                                   const QStringList& keys = QStringList())
{
    for (const Value& item : schema) {
        const Record column = item.record();
        const QString name = column.objectForKey(QStringLiteral("Field")).text();
        if (!keys.isEmpty() && !keys.contains(name))
            continue;
        const Value value = record.objectForKey(name);
        if (!value.isText())
            continue;
        bool whole = false;
        const qint64 length = column.objectForKey(QStringLiteral("Length")).text().toLongLong(&whole);
        if (whole && length > 0 && value.text().toUcs4().size() > length)
            return TextTooLong{name, length};
    }
    return std::nullopt;
}
