// The AAM tab's commands and runs: the drive's state, Set, the access-time
// test and the sweep that measures every level and gives the drive its own
// level back.
#pragma once

#include <vector>

#include "disk/drive_record.h"
#include "jobs/aam_result.h"
#include "jobs/run_feed.h"
#include "platform/disk_system.h"

namespace kvx {

// The drive's AAM state as IDENTIFY gives it now (model included); no
// command at all unless the drive has AAM.
AamResult ReadAamState(const DriveRecord& drive);
// Whether a sweep can give the drive its level back: AAM on, at a level
// Set can send again.
bool SweepCanRestore(const AamResult& state);
// Set: sends level, waits for the drive's new identification and reads the
// state again into state, with levelSet and levelTaken.
void SetAamLevel(const DriveRecord& drive, int level, DiskSystem& system, AamResult& state);

// What a run hands its viewer: the level being measured (its index among
// AamSweepLevels, -1 for the test), the reads of that level so far and the
// levels measured before it.
struct AamSnapshot {
  int levelIndex = -1;
  std::vector<AccessSample> samples;
  std::vector<AamLevelTime> sweep;
};

struct AamRun {
  DriveRecord drive;            // handle, sectorCount, bytesPerSector
  DiskSystem* system = nullptr; // the sweep's rescans
  AamResult state;              // the state before the run; the outcome carries it on
};

// The test: the access-time reads at the drive's level into result.test.
RunOutcome<AamResult> RunAamTest(const AamRun& run, RunFeed<AamSnapshot>& feed);
// The sweep: each level of AamSweepLevels set, then measured, into
// result.sweep; a refused level or a failed read ends it. Whatever the end,
// the drive is given state.currentLevel back and the state read again.
// The caller has checked SweepCanRestore(run.state).
RunOutcome<AamResult> RunAamSweep(const AamRun& run, RunFeed<AamSnapshot>& feed);

}  // namespace kvx
