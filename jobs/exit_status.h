// The exit statuses of both programs, for scripts that run them unattended.
#pragma once

#include <string_view>

#include "jobs/run_feed.h"

namespace kvx {

enum ExitStatus : int {
  // The run completed and its log, if one was asked for, was written whole;
  // or the window was closed.
  kExitDone = 0,
  // The run failed (a read error, the disk gone), its log could not be written, the
  // start-up ended early (no such /DISK:), or a --device lacked the rights to open it.
  kExitFailed = 1,
  // The command line cannot be used: a malformed option, a --device path
  // that is no disk, or a run that could never end without a user.
  kExitUsage = 2,
  // No disk of the machine could be opened (--list, the window's start-up).
  kExitNoDisk = 3,
  // The run completed and the drive is in trouble: its SMART or NVMe
  // health fails or warns, the scan found damaged blocks, or the erase's
  // verification found errors.
  kExitTrouble = 4,
};

// The status of a run that ended so; trouble: what it found says the drive
// is in trouble (asked only of a completed run).
inline ExitStatus ExitStatusOf(RunEnd end, bool trouble) {
  switch (end) {
    case RunEnd::kCompleted:
      return trouble ? kExitTrouble : kExitDone;
    case RunEnd::kWriteRefused:
      return kExitUsage;
    case RunEnd::kStopped:
    case RunEnd::kFailed:
    case RunEnd::kDiskGone:
      break;
  }
  return kExitFailed;
}

// The word a JSON report gives for how its run ended.
inline std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::kCompleted: return "completed";
    case RunEnd::kStopped: return "stopped";
    case RunEnd::kFailed: return "failed";
    case RunEnd::kDiskGone: return "disk_gone";
    case RunEnd::kWriteRefused: return "write_refused";
  }
  return "failed";
}

}  // namespace kvx
