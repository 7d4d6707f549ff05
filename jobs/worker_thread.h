// Starting a disk test's worker thread.
#pragma once

#include <functional>
#include <thread>

namespace kvx {

// A measuring loop runs raised so the interface does not pre-empt it; a
// walk that only counts runs at the normal priority.
enum class WorkerPriority { kRaised, kNormal };

// Runs body on a new thread, raised where asked and the system allows it
// (a refusal leaves the normal priority); the caller joins the thread.
std::thread StartWorkerThread(std::function<void()> body,
                              WorkerPriority priority = WorkerPriority::kRaised);

}  // namespace kvx
