// How a worker reports to its page.
#pragma once

#include <functional>

namespace kvx {

// Called by a worker after each sample and at its end with the phase code
// and a detail value; the worker waits until it returns. The page's sink
// hands the call to the interface thread and blocks; a test's sink is a
// plain function.
using ProgressSink = std::function<void(int code, int detail)>;

}  // namespace kvx
