#pragma once

#include <QList>
#include <QString>

#include <functional>

class QMenu;

namespace platform {

// One item of a menu that code describes as a list and sets again whenever it
// changes (a search field's menu template, a table's column menu). The item
// chosen is handed to its action, so one action can serve many items.
struct MenuItem {
    QString title;
    int tag = 0;
    bool enabled = true;
    // Ticked.
    bool on = false;
    int indentationLevel = 0;
    bool separator = false;
    std::function<void(const MenuItem& chosen)> action = nullptr;

    static MenuItem separatorItem()
    {
        MenuItem item;
        item.separator = true;
        return item;
    }

    // The text a menu action needs to show `title` as written: an ampersand
    // (typed by the user in a title or a search) is doubled, so no letter
    // becomes a mnemonic.
    static QString literalTitle(const QString& title)
    {
        return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
    }

    // The text a menu action needs to show `title` as written with a
    // mnemonic on a letter or digit that no item of its menu has yet:
    // `taken` holds theirs (lower case) and gains this one. The first letter
    // of a word is preferred; a title without a free one gets none.
    static QString literalTitleWithMnemonic(const QString& title, QString& taken);

    // The mnemonic of an item's text, in lower case; null without one.
    static QChar mnemonic(const QString& text);

    // What a menu shows of an item's text, for comparing it with a title:
    // the mnemonic's marker dropped and a doubled ampersand shown as one.
    static QString shownTitle(const QString& text);

    // Adds the items to the menu, titles as written: ticked ones checked,
    // indented by four blanks per level, disabled ones greyed; choosing one
    // runs its action (the menu never ticks or unticks an item itself).
    static void addItems(QMenu& menu, const QList<MenuItem>& items);
};

} // namespace platform
