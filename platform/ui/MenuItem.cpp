#include "platform/ui/MenuItem.h"

#include <QAction>
#include <QMenu>

namespace platform {

namespace {

// The places in `title` a mnemonic may go, best first: the first letter of
// each word, then the other letters, then the digits.
QList<qsizetype> mnemonicPlaces(const QString& title)
{
    QList<qsizetype> wordStarts;
    QList<qsizetype> letters;
    QList<qsizetype> digits;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar character = title.at(i);
        if (character.isLetter())
            (i == 0 || !title.at(i - 1).isLetterOrNumber() ? wordStarts : letters).append(i);
        else if (character.isDigit())
            digits.append(i);
    }
    return wordStarts + letters + digits;
}

} // namespace

QString MenuItem::literalTitleWithMnemonic(const QString& title, QString& taken)
{
    qsizetype place = -1;
    for (const qsizetype candidate : mnemonicPlaces(title))
        if (!taken.contains(title.at(candidate).toLower())) {
            place = candidate;
            break;
        }
    if (place < 0)
        return literalTitle(title);
    taken.append(title.at(place).toLower());
    return literalTitle(title.left(place)) + QLatin1Char('&') + literalTitle(title.mid(place));
}

// An ampersand marks the character after it, a doubled one stands for
// itself.
QChar MenuItem::mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}

QString MenuItem::shownTitle(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        shown.append(text.at(i));
    }
    return shown;
}

void MenuItem::addItems(QMenu& menu, const QList<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action =
            menu.addAction(QString(item.indentationLevel * 4, QLatin1Char(' ')) + literalTitle(item.title));
        action->setEnabled(item.enabled);
        action->setCheckable(item.on);
        action->setChecked(item.on);
        action->setData(item.tag);
        // A checkable action ticks or unticks itself when chosen; the item's
        // action decides (a column that cannot go stays ticked).
        QObject::connect(action, &QAction::triggered, action, [item, action] {
            action->setChecked(item.on);
            if (item.action)
                item.action(item);
        });
    }
}

} // namespace platform
