#pragma once

#include "datakit/RVDataModeller.h"

#include <QString>

#include <functional>
#include <memory>

namespace quor::bench {

// The SQLite book of BookShape::large() in a folder, generated on the first
// run and reused after; null (and the reason on standard error) when it can
// neither be opened nor made.
std::shared_ptr<RVDataModeller> largeSQLiteBook(const QString& folder);
// The same for a benchmark's command line: the folder is the first argument,
// else /tmp/quor-bench. Also sets the rounding of amounts to cents.
std::shared_ptr<RVDataModeller> largeSQLiteBook(int argc, char** argv);

// The best of three runs of a job, in seconds; negative when a run failed.
double bestOfThree(const std::function<bool()>& run);

// Peak resident memory of the process, in megabytes.
double peakMemoryMegabytes();

} // namespace quor::bench
