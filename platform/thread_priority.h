// Scheduling priority of the calling thread.
#pragma once

namespace kvx {

// Raises the calling thread to nice -10, so a measuring loop is not
// pre-empted by the interface; false (errno kept) when refused.
bool RaiseThreadPriority();

}  // namespace kvx
