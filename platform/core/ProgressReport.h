#pragma once

#include <QString>

#include <functional>

namespace platform {

// How a long job tells how far it is: the step it begins (a text of the
// user's language) and the steps done before it, of all it has. Called on
// the job's thread.
using ProgressReport = std::function<void(const QString& step, int done, int total)>;

} // namespace platform
