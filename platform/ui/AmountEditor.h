#pragma once

#include "datakit/Decimal.h"
#include "platform/core/NumberFormatter.h"

#include <QLineEdit>

class QKeyEvent;

#include <memory>
#include <optional>
#include <utility>

namespace platform {

// A line edit for amounts: the cell editor of number columns and the amount
// fields of the windows. What the user types is judged keystroke by keystroke
// by the formatter's isPartialStringValid, so that only text that can still
// become an amount of its format stays in the field; anything else is refused
// with a beep and the text stays as it was. The text is read back through the
// formatter into a Decimal, never through binary floating point.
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
    // ("(12" or "-").
    std::optional<Decimal> amount() const;
    // Shows the amount through the formatter; not-a-number shows the empty text.
    void setAmount(const Decimal& amount);

    // The reason given for the last refused input.
    QString lastRefusal() const { return lastRefusal_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Validator;
    friend class Validator;

    // Whether the typed minus sign was taken here; an amount already
    // negative leaves it to the usual typing, which refuses it.
    bool takeMinusSign();
    void fitFigure();
    // The width at which the field shows `text` whole, without scrolling it.
    int widthToShowText(const QString& text) const;

    std::shared_ptr<const NumberFormatter> formatter_;
    Validator* validator_;
    QString lastRefusal_;
    // The minimum and maximum widths the field was designed with, and those
    // it last set itself to show its figure.
    std::pair<int, int> designedWidths_{0, QWIDGETSIZE_MAX};
    std::pair<int, int> fittedWidths_{-1, -1};
};

} // namespace platform
