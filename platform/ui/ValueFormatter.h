#pragma once

#include "datakit/Value.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {

class NumberFormatter;

// Turns a cell's value into the text a table column shows, and the text the
// user typed back into a value. A column without a formatter shows
// plainText() and takes typed text as a text value.
class ValueFormatter {
public:
    virtual ~ValueFormatter() = default;

    virtual QString stringForObjectValue(const Value& value) const = 0;
    // The value a typed text stands for; none when it is not one.
    virtual std::optional<Value> objectValueForString(const QString& text) const = 0;
    // The number formatter of a number column, whose cells are edited in an
    // AmountEditor; none for other columns.
    virtual std::shared_ptr<const NumberFormatter> numberFormatter() const { return nullptr; }

    // A value's own text: text as it is, numbers in plain digits, a date as
    // "yyyy-MM-dd HH:mm:ss +0000", nothing for no value.
    static QString plainText(const Value& value) { return value.toString(); }
};

} // namespace platform
