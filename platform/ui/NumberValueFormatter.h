#pragma once

#include "platform/core/NumberFormatter.h"
#include "platform/ui/ValueFormatter.h"

#include <memory>

namespace platform {

// Shows numbers through a number formatter (the money formatter among them)
// and reads typed numbers back as decimals. Anything but a number shows as
// the empty text. The number formatter is shared: a change to it shows at the
// next redisplay.
class NumberValueFormatter : public ValueFormatter {
public:
    explicit NumberValueFormatter(std::shared_ptr<const NumberFormatter> numberFormatter);

    QString stringForObjectValue(const Value& value) const override;
    std::optional<Value> objectValueForString(const QString& text) const override;
    std::shared_ptr<const NumberFormatter> numberFormatter() const override { return numberFormatter_; }

private:
    std::shared_ptr<const NumberFormatter> numberFormatter_;
};

} // namespace platform
