#pragma once

#include "datakit/Decimal.h"
#include "platform/core/NumberFormatter.h"

#include <QLineEdit>

class QContextMenuEvent;
class QKeyEvent;

#include <memory>
#include <optional>
#include <utility>

namespace platform {

// A line edit for amounts: the cell editor of number columns and the amount
// fields of the windows. What the user types is judged keystroke by keystroke
// by the formatter's isPartialStringValid. Typing the formatter refuses is
// never dropped: the field keeps it as typed (so "1e5" never turns into 15,
// nor 0.005 into 0.00), beeps and tells why (`refused`), and its editing
// cannot end (Return, Tab) until the text is an amount again; Escape in a
// cell drops it. The text is read back through the formatter into a Decimal,
// never through binary floating point.
//
// A paste (Ctrl+V, the context menu) is read as the amount the pasted text
// shows: blanks around it, a currency symbol or code before or after its
// digits, and a leading minus sign are taken in the format's own form
// ("$1,000.00" pastes 1,000.00, "-12.50" pastes (12.50)). A paste that is no
// amount of the format even so is refused whole, with a beep and the reason,
// and the field stays as it was.
//
// The keyboard's own signs are taken in the format's form: the minus sign
// makes the amount negative as the format writes negatives ("(12.50)" for
// 12.50, the cursor kept among the digits), and the decimal key of the
// number pad types the format's decimal separator, whatever the keyboard
// layout puts on it.
//
// The formatter is shared: a change to it (another currency) shows at the
// next setAmount.
//
// A read-only field (a total) shows its figure whole: it is made at least as
// wide as its text, past its designed width when need be, and goes back to
// its design once the text fits it again.
class AmountEditor : public QLineEdit {
    Q_OBJECT

public:
    explicit AmountEditor(QWidget* parent = nullptr);
    AmountEditor(std::shared_ptr<const NumberFormatter> formatter, QWidget* parent = nullptr);

    std::shared_ptr<const NumberFormatter> formatter() const { return formatter_; }
    void setFormatter(std::shared_ptr<const NumberFormatter> formatter);

    // The amount the text spells; none while it is not a whole amount
    // ("(12" or "-") or is refused.
    std::optional<Decimal> amount() const;
    // Shows the amount through the formatter; not-a-number shows the empty text.
    void setAmount(const Decimal& amount);
    // Shows the amount the text spells anew through the formatter (its
    // currency may have changed); a text that spells none stays as typed.
    void reformat();

    // Why the typing shown is refused; empty while the text is an amount or
    // can still become one ("(12").
    QString refusal() const { return refusal_; }
    // Whether editing may end with the text shown: an amount, or nothing.
    // Otherwise the field refuses it as it refuses typing: a beep and
    // `refused` with the reason.
    bool mayEndEditing();

signals:
    // The field beeped at input it refuses, for `reason`. An empty reason
    // follows the first change after a refusal that leaves a text typing
    // may go on with.
    void refused(const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tab and Shift+Tab leave the field only once its text may end editing.
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    class Validator;
    friend class Validator;

    // Whether the typed minus sign was taken here; an amount already
    // negative leaves it to the usual typing, which refuses it.
    bool takeMinusSign();
    // Why the formatter refuses a text as typing; empty when it does not.
    QString refusalOf(const QString& text) const;
    // After every change of the text: a refusal that starts or changes
    // beeps and is told; a change that ends one told is told too.
    void judgeText();
    void refuse(const QString& reason);
    // Inserts the clipboard's text read as an amount, or refuses it whole.
    void pasteAmount();
    // The pasted text in this format: its blanks, a currency mark and a
    // minus sign taken as the format writes amounts.
    QString amountTextOfPaste(const QString& pasted) const;

    std::shared_ptr<const NumberFormatter> formatter_;
    Validator* validator_;
    QString refusal_;
    // Whether a refusal was told and no change since has left a text
    // typing may go on with.
    bool refusalTold_ = false;
    void fitFigure();
    // The width at which the field shows `text` whole, without scrolling it.
    int widthToShowText(const QString& text) const;

    // The minimum and maximum widths the field was designed with, and those
    // it last set itself to show its figure.
    std::pair<int, int> designedWidths_{0, QWIDGETSIZE_MAX};
    std::pair<int, int> fittedWidths_{-1, -1};
};

} // namespace platform
