#include "platform/ui/TextLengthLimit.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Beep.h"

#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

namespace platform {

namespace {

class LengthValidator : public QValidator {
public:
    LengthValidator(int maximum, QObject* parent) : QValidator(parent), maximum_(maximum) {}

    State validate(QString& input, int&) const override
    {
        // Characters as the book's columns count them: a character outside
        // the Basic Multilingual Plane is one, though two UTF-16 units.
        return input.toUcs4().size() > maximum_ ? Invalid : Acceptable;
    }

private:
    int maximum_;
};

} // namespace

void limitTextLength(QLineEdit* field, int maximum)
{
    if (!field || maximum <= 0)
        return;
    field->setValidator(new LengthValidator(maximum, field));
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, maximum] {
        beep();
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), textTooLongMessage(maximum), field);
    });
}

QString textTooLongMessage(int maximum)
{
    return format(L("This text can have at most %ld characters."), {qint64(maximum)});
}

} // namespace platform
