/*
 * Selects a combo box entry by its text: an exact match wins, an editable box shows the text as
 * typed, and a fixed box adds it only when asked.
 */
#include "platform/ui/PopUpSelection.h"

#include <QComboBox>

namespace platform {

void selectItemWithTitle(QComboBox* popUp, const QString& title, MissingTitle missing)
{
    if (!popUp)
        return;
    const int index = popUp->findText(title);
    if (index >= 0) {
        popUp->setCurrentIndex(index);
    } else if (popUp->isEditable()) {
        popUp->setEditText(title);
    } else if (missing == MissingTitle::Add) {
        popUp->addItem(title);
        // The added title is the last entry, at count() - 1.
        popUp->setCurrentIndex(popUp->count() - 1);
    }
}

} // namespace platform
