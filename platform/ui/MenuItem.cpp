#include "platform/ui/MenuItem.h"

#include <QAction>
#include <QMenu>

namespace platform {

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
