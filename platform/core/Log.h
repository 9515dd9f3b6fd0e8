#pragma once

#include <QString>

namespace platform {

// Writes one line to standard error: the system's log. Safe from any thread;
// lines written by different threads never interleave.
void log(const QString& message);

} // namespace platform
