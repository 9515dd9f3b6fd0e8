/*
 * Converts between values and text through the shared number formatter. A number value becomes the
 * formatter's text for it, and text the formatter reads becomes a decimal value.
 */
#include "platform/ui/NumberValueFormatter.h"

namespace platform {

NumberValueFormatter::NumberValueFormatter(std::shared_ptr<const NumberFormatter> numberFormatter)
    : numberFormatter_(std::move(numberFormatter))
{
}

QString NumberValueFormatter::stringForObjectValue(const Value& value) const
{
    return value.isNumber() ? numberFormatter_->stringFromNumber(value.toString()) : QString();
}

std::optional<Value> NumberValueFormatter::objectValueForString(const QString& text) const
{
    const std::optional<QString> number = numberFormatter_->numberFromString(text);
    // Text the formatter cannot read gives no value at all, not a zero, so the caller can tell a
    // bad entry from a typed 0.
    if (!number)
        return std::nullopt;
    return Value(Decimal::fromString(*number));
}

} // namespace platform
