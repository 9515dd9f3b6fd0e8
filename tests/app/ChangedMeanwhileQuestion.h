#pragma once

// The question Preferences asks when a save finds its row changed by someone
// else since it was read, as an alert on the Preferences window shows it.

#include "platform/ui/Alert.h"

#include <QString>

inline platform::Alert::Shown changedMeanwhileQuestion(const QString& messageText)
{
    return platform::Alert::Shown{messageText,
                                  "Nothing has been saved. Reload shows what the book holds now; Keep Mine saves "
                                  "your version over the other change.",
                                  {"Reload", "Keep Mine", "Cancel"},
                                  "Quor Preferences",
                                  true};
}
