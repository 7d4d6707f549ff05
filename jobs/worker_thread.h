// Starting a disk test's worker thread.
#pragma once

#include <functional>
#include <thread>

namespace kvx {

// Runs body on a new thread at raised priority where the system allows it
// (a refusal leaves the normal priority); the caller joins the thread.
std::thread StartWorkerThread(std::function<void()> body);

}  // namespace kvx
