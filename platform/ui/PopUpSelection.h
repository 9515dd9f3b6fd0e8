#pragma once

#include <QString>

class QComboBox;

namespace platform {

// What a fixed pop-up does with a title its list lacks.
enum class MissingTitle {
    Keep, // the selection stays as it was
    Add,  // the title becomes the last item and is selected
};

// Selects the first item of `popUp` titled `title`. A title the list lacks
// is shown as the text of an editable pop-up (its list unchanged); a fixed
// pop-up does what `missing` says. A null pop-up is left alone.
void selectItemWithTitle(QComboBox* popUp, const QString& title, MissingTitle missing = MissingTitle::Keep);

} // namespace platform
