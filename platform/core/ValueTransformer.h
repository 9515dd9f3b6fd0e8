#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

// Turns a value into another for display: a window file names a transformer
// to enable or show a control from a setting or field ("1" or "0" from a
// driver name, say). Transformers are registered by name once per process
// and found by that name; registering a name again replaces its transformer.
// Safe to call from any thread.
class ValueTransformer {
public:
    virtual ~ValueTransformer() = default;

    // The type of what transformedValue() gives.
    virtual QMetaType transformedValueClass() const = 0;
    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // Whether reverseTransformedValue() undoes transformedValue(); when it
    // does not, the reverse gives nothing.
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant reverseTransformedValue(const QVariant&) const { return QVariant(); }

    static void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString& name);
    // The transformer registered under `name`; null when there is none.
    static std::shared_ptr<const ValueTransformer> valueTransformerForName(const QString& name);
};

} // namespace platform
