#include "platform/ui/AmountEditor.h"

#include "platform/ui/Beep.h"

#include <QValidator>

namespace platform {

// Hands each proposed text to the formatter. A refusal that replaces the text
// (an emptied field becoming zero) takes the replacement; a plain refusal
// keeps the text as it was, and the line edit reports it (inputRejected).
class AmountEditor::Validator : public QValidator {
public:
    explicit Validator(AmountEditor* editor) : QValidator(editor), editor_(editor) {}

    State validate(QString& input, int& position) const override
    {
        const NumberFormatter* formatter = editor_->formatter_.get();
        if (!formatter)
            return Acceptable;
        QString proposed = input;
        TextRange selection{position, 0};
        QString reason;
        const QString original = editor_->text();
        const TextRange originalSelection{editor_->cursorPosition(), 0};
        if (!formatter->isPartialStringValid(&proposed, &selection, original, originalSelection, &reason)) {
            if (proposed == input) {
                editor_->lastRefusal_ = reason;
                return Invalid;
            }
            input = proposed;
            position = selection.location + selection.length;
        }
        return formatter->numberFromString(input) ? Acceptable : Intermediate;
    }

private:
    AmountEditor* editor_;
};

AmountEditor::AmountEditor(QWidget* parent) : AmountEditor(nullptr, parent) {}

AmountEditor::AmountEditor(std::shared_ptr<const NumberFormatter> formatter, QWidget* parent)
    : QLineEdit(parent), formatter_(std::move(formatter)), validator_(new Validator(this))
{
    setValidator(validator_);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::inputRejected, this, [] { beep(); });
}

void AmountEditor::setFormatter(std::shared_ptr<const NumberFormatter> formatter)
{
    formatter_ = std::move(formatter);
}

std::optional<Decimal> AmountEditor::amount() const
{
    if (!formatter_)
        return std::nullopt;
    const std::optional<QString> number = formatter_->numberFromString(text());
    if (!number)
        return std::nullopt;
    return Decimal::fromString(*number);
}

void AmountEditor::setAmount(const Decimal& amount)
{
    setText(formatter_ && !amount.isNaN() ? formatter_->stringFromNumber(amount.toString()) : QString());
}

} // namespace platform
