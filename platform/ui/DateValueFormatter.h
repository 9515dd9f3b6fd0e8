#pragma once

#include "platform/core/DateFormatter.h"
#include "platform/ui/ValueFormatter.h"

#include <memory>

namespace platform {

// Shows dates through a date formatter and reads typed dates back. Anything
// but a date shows as the empty text. The date formatter is shared.
class DateValueFormatter : public ValueFormatter {
public:
    explicit DateValueFormatter(std::shared_ptr<const DateFormatter> dateFormatter);

    QString stringForObjectValue(const Value& value) const override;
    std::optional<Value> objectValueForString(const QString& text) const override;

private:
    std::shared_ptr<const DateFormatter> dateFormatter_;
};

} // namespace platform
