// The program's exit statuses, for scripts that run it unattended.
#pragma once

namespace kvx {

enum ExitStatus : int {
  // The run completed and its log, if one was asked for, was written whole;
  // or the window was closed.
  kExitDone = 0,
  // The run failed (a read error, the disk gone), its log could not be written, or the
  // start-up ended early (no disk, no such /DISK:).
  kExitFailed = 1,
  // The command line cannot be used: a malformed option, a --device path
  // that is no disk, or a run that could never end without a user.
  kExitUsage = 2,
  // --list found no disk of the machine that could be opened.
  kExitNoDisk = 3,
};

}  // namespace kvx
