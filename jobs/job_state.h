// The state field of every job record, shared by a page and its worker:
// the page sets it before a run and to kStateStopRequested to stop it; the
// worker polls it after every transfer and sets the outcome.
#pragma once

namespace kvx {

constexpr int kStateIdle = 0;
constexpr int kStateRunning = 1;
constexpr int kStateStopRequested = 2;
constexpr int kStateCompleted = 3;
constexpr int kStateFailed = 4;
// The run ended because its disk went away: nothing it measured after
// that would be true of the disk.
constexpr int kStateDiskGone = 5;
// The run ended at its first write, which found the disk in use and
// wrote nothing.
constexpr int kStateWriteRefused = 9;

}  // namespace kvx
