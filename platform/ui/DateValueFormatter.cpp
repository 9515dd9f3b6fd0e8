/*
 * Adapts a shared DateFormatter to the ValueFormatter interface. Values that are not dates show as
 * empty text, and text the formatter cannot read yields no value, which ColumnsModel::setData
 * answers with a beep.
 */
#include "platform/ui/DateValueFormatter.h"

namespace platform {

DateValueFormatter::DateValueFormatter(std::shared_ptr<const DateFormatter> dateFormatter)
    : dateFormatter_(std::move(dateFormatter))
{
}

QString DateValueFormatter::stringForObjectValue(const Value& value) const
{
    return value.isDate() ? dateFormatter_->stringFromDate(value.date()) : QString();
}

std::optional<Value> DateValueFormatter::objectValueForString(const QString& text) const
{
    const QDateTime date = dateFormatter_->dateFromString(text);
    if (!date.isValid())
        return std::nullopt;
    return Value(date);
}

} // namespace platform
