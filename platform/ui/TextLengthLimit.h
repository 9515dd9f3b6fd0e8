#pragma once

#include <QString>

class QLineEdit;

namespace platform {

// Keeps a line edit's text within `maximum` characters (a column's length):
// a typed or pasted text that would exceed it is refused whole, never cut;
// the field beeps, shows why next to itself, and keeps the text it had.
// A maximum of 0 or less sets no limit.
void limitTextLength(QLineEdit* field, int maximum);

// The reason shown for a refused text.
QString textTooLongMessage(int maximum);

} // namespace platform
