#include "platform/ui/AmountEditor.h"

#include "platform/core/Localization.h"
#include "platform/ui/Beep.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

// Hands each proposed text to the formatter. A refusal that replaces the text
// (an emptied field becoming zero) takes the replacement; a plain refusal
// keeps the text as typed, which can then not end the editing.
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
        const QString original = editor_->text();
        const TextRange originalSelection{editor_->cursorPosition(), 0};
        if (!formatter->isPartialStringValid(&proposed, &selection, original, originalSelection, nullptr)) {
            if (proposed == input)
                return Intermediate;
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
    connect(this, &QLineEdit::textChanged, this, &AmountEditor::judgeText);
    connect(this, &QLineEdit::textChanged, this, &AmountEditor::fitFigure);
}

void AmountEditor::setFormatter(std::shared_ptr<const NumberFormatter> formatter)
{
    formatter_ = std::move(formatter);
}

std::optional<Decimal> AmountEditor::amount() const
{
    if (!formatter_ || !refusalOf(text()).isEmpty())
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

void AmountEditor::reformat()
{
    if (const std::optional<Decimal> typed = amount())
        setAmount(*typed);
}

// What the formatter writes itself is never refused, though typing it may
// be judged otherwise (a zero symbol, or "10." of a format without decimals
// that always shows its separator).
QString AmountEditor::refusalOf(const QString& text) const
{
    if (!formatter_)
        return QString();
    const std::optional<QString> number = formatter_->numberFromString(text);
    if (number && formatter_->stringFromNumber(*number) == text)
        return QString();
    QString proposed = text;
    TextRange selection{int(text.size()), 0};
    QString reason;
    if (formatter_->isPartialStringValid(&proposed, &selection, text, selection, &reason) || proposed != text)
        return QString();
    return reason;
}

void AmountEditor::judgeText()
{
    const QString reason = refusalOf(text());
    const bool changed = reason != std::exchange(refusal_, reason);
    if (!reason.isEmpty() && changed)
        refuse(reason);
    else if (reason.isEmpty() && std::exchange(refusalTold_, false))
        emit refused(QString());
}

void AmountEditor::refuse(const QString& reason)
{
    refusalTold_ = true;
    beep();
    emit refused(reason);
}

// A text that is only the beginning of an amount ("(12") is refused as
// anything else that is no amount.
bool AmountEditor::mayEndEditing()
{
    if (!formatter_ || text().isEmpty() || amount())
        return true;
    refuse(refusal_.isEmpty() ? L("Only an amount can be typed here.") : refusal_);
    return false;
}

bool AmountEditor::focusNextPrevChild(bool next)
{
    return !mayEndEditing() || QLineEdit::focusNextPrevChild(next);
}

// 1. A text this format reads as it stands is taken as it stands.
// 2. A minus sign, or the format's negative affixes, around everything.
// 3. A currency mark at either end: the format's symbol or code, or a
//    currency sign; the blanks between it and the digits go too.
// 4. The digits are written in the format's affixes for their sign.
QString AmountEditor::amountTextOfPaste(const QString& pasted) const
{
    QString text = pasted.trimmed();
    if (formatter_->numberFromString(text))
        return text;
    const QString negativePrefix = formatter_->negativePrefix();
    const QString negativeSuffix = formatter_->negativeSuffix();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    } else if (!negativePrefix.isEmpty() && !negativeSuffix.isEmpty() && text.startsWith(negativePrefix) &&
               text.endsWith(negativeSuffix) && text.size() > negativePrefix.size() + negativeSuffix.size()) {
        negative = true;
        text = text.mid(negativePrefix.size(), text.size() - negativePrefix.size() - negativeSuffix.size());
    }
    text = text.trimmed();
    bool marked = false;
    for (const QString& mark : {formatter_->currencySymbol(), formatter_->internationalCurrencySymbol()}) {
        if (marked || mark.isEmpty())
            continue;
        if (text.startsWith(mark)) {
            text.remove(0, mark.size());
            marked = true;
        } else if (text.endsWith(mark)) {
            text.chop(mark.size());
            marked = true;
        }
    }
    if (!marked && !text.isEmpty()) {
        if (text.front().category() == QChar::Symbol_Currency)
            text.remove(0, 1);
        else if (text.back().category() == QChar::Symbol_Currency)
            text.chop(1);
    }
    text = text.trimmed();
    if (!negative && text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    return negative ? negativePrefix + text + negativeSuffix
                    : formatter_->positivePrefix() + text + formatter_->positiveSuffix();
}

// The paste is judged as the text it leaves in the field, the selection
// replaced.
void AmountEditor::pasteAmount()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!formatter_ || isReadOnly() || pasted.isEmpty()) {
        QLineEdit::paste();
        return;
    }
    const QString amountText = amountTextOfPaste(pasted);
    QString proposed = text();
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    proposed.replace(at, hasSelectedText() ? int(selectedText().size()) : 0, amountText);
    const QString reason = refusalOf(proposed);
    if (!reason.isEmpty()) {
        refuse(reason);
        return;
    }
    insert(amountText);
}

// The standard menu's Paste is known by its title (the text before the tab
// that shows its shortcut), as the line edit itself titles it.
void AmountEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* paste : menu->actions()) {
        if (paste->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste"))
            continue;
        disconnect(paste, &QAction::triggered, this, nullptr);
        connect(paste, &QAction::triggered, this, &AmountEditor::pasteAmount);
    }
    menu->popup(event->globalPos());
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
    if (event->matches(QKeySequence::Paste)) {
        pasteAmount();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !mayEndEditing())
        return;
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
// Typing already refused takes the sign as typed.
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
    if (!refusalOf(digits).isEmpty())
        return false;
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
