#pragma once

#include <QString>

// The text the user sees for an English text: its entry in the localisation
// table (translation context "Quor"), or the English text itself when the table
// has none. Every user-visible text passes through here.
QString L(const char* englishText);
