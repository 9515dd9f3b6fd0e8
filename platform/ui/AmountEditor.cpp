#include "platform/ui/AmountEditor.h"

#include "platform/ui/Beep.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>
#include <cmath>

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
    connect(this, &QLineEdit::textChanged, this, &AmountEditor::fitFigure);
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

// As QLineEdit lays out its text: the line's margin of 2 on either side and
// a pixel for the cursor inside the text margins, the contents margins and
// the style's frame.
int AmountEditor::widthToShowText(const QString& text) const
{
    constexpr int lineMargin = 2;
    const QMargins textMargins = this->textMargins();
    const QMargins contentsMargins = this->contentsMargins();
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 1;
    const int inner = textWidth + 2 * lineMargin + textMargins.left() + textMargins.right() +
                      contentsMargins.left() + contentsMargins.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, height()), this).width();
}

void AmountEditor::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::FontChange)
        fitFigure();
}

// A width other than the one the field last set itself was set by its design
// (or its window since): that is the width it goes back to.
void AmountEditor::fitFigure()
{
    if (minimumWidth() != fittedWidths_.first)
        designedWidths_.first = minimumWidth();
    if (maximumWidth() != fittedWidths_.second)
        designedWidths_.second = maximumWidth();
    const int needed = isReadOnly() ? widthToShowText(text()) : 0;
    fittedWidths_ = {std::max(designedWidths_.first, needed), std::max(designedWidths_.second, needed)};
    setMinimumWidth(fittedWidths_.first);
    setMaximumWidth(fittedWidths_.second);
}

void AmountEditor::keyPressEvent(QKeyEvent* event)
{
    const bool numberPad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (formatter_ && numberPad &&
        (event->text() == QLatin1String(".") || event->text() == QLatin1String(","))) {
        insert(formatter_->decimalSeparator());
        return;
    }
    if (formatter_ && event->text() == QLatin1String("-") && takeMinusSign())
        return;
    QLineEdit::keyPressEvent(event);
}

// 1. The text as typing the sign over the selection leaves it.
// 2. Without its positive affixes, put between the negative ones.
// 3. Typed in as a whole, so the formatter judges it as any typing.
bool AmountEditor::takeMinusSign()
{
    const QString negativePrefix = formatter_->negativePrefix();
    const QString negativeSuffix = formatter_->negativeSuffix();
    QString digits = text();
    int cursor = cursorPosition();
    if (hasSelectedText()) {
        cursor = selectionStart();
        digits.remove(cursor, selectedText().size());
    }
    const bool negative = negativePrefix.isEmpty()
                              ? !negativeSuffix.isEmpty() && digits.endsWith(negativeSuffix)
                              : digits.startsWith(negativePrefix);
    if (negative)
        return false;
    const QString positivePrefix = formatter_->positivePrefix();
    const QString positiveSuffix = formatter_->positiveSuffix();
    if (!positivePrefix.isEmpty() && digits.startsWith(positivePrefix)) {
        digits.remove(0, positivePrefix.size());
        cursor = qMax(0, cursor - int(positivePrefix.size()));
    }
    if (!positiveSuffix.isEmpty() && digits.endsWith(positiveSuffix))
        digits.chop(positiveSuffix.size());
    cursor = qMin(cursor, int(digits.size()));
    const QString wanted = negativePrefix + digits + negativeSuffix;
    selectAll();
    insert(wanted);
    if (text() == wanted)
        setCursorPosition(int(negativePrefix.size()) + cursor);
    return true;
}

} // namespace platform
