// The erase of a whole disk, pass by pass and block by block, for the
// Erase page: the job record the page and its worker share, and the worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "disk/drive_record.h"
#include "jobs/job_state.h"
#include "jobs/progress_sink.h"
#include "jobs/surface_common.h"  // kChunkSectors

namespace kvx {

// The values of EraseJob::state, as each report finds them.
constexpr int kErasePassStarting = 0;      // (pass, 0)
constexpr int kEraseWriting = 1;           // (block, 1 failed / 0 written)
constexpr int kEraseStopped = kStateStopRequested;  // asked by the page; (0, 0) is the answer
constexpr int kEraseFinished = kStateCompleted;     // (0, 0), the run's last report
constexpr int kEraseNotStarted = kStateFailed;      // (0, 0): no disk or no buffer
constexpr int kEraseDiskGone = kStateDiskGone;      // (0, 0): the disk went away
constexpr int kEraseRefused = kStateWriteRefused;   // (0, 0): in use at the first write
constexpr int kErasePassFinished = 6;      // (0, 0), the pass's data on the device
constexpr int kEraseVerifyStarting = 7;    // (0, 0)
constexpr int kEraseVerifying = 8;         // (block, 1 differs or unreadable / 0 matches)

// The page fills the record before a run; the worker writes `currentPass`,
// `position`, `speedKBps` and the counts and then reports, so the page
// reads them while the worker waits in `progress`. Only `state` is
// written by both; the page writes nothing else while a worker lives.
struct EraseJob {
  ProgressSink progress;
  bool powerSchemeSwitched = false;
  int32_t method = 0;  // EraseMethod
  std::atomic<int> state{kErasePassStarting};
  DriveRecord* drive = nullptr;  // handle (the writing one), sectorCount, bytesPerSector
  int32_t firstPass = 1;
  int32_t currentPass = 1;
  int32_t lastPass = 1;
  uint64_t position = 0;       // sector reached in the current pass
  int32_t speedKBps = 0;       // of the last finished block
  int32_t errorCount = 0;      // blocks whose write failed, and passes whose flush failed
  int32_t blockCount = 0;      // BlockPartition of the disk
  bool verify = false;         // read every block back after the last pass
  int32_t verifyErrorCount = 0;  // blocks that differ from the last pass or cannot be read
  std::chrono::steady_clock::time_point passStartTick;
  std::chrono::steady_clock::time_point runStartTick;
};

// Writes passes firstPass to lastPass of the method over every block of
// job->drive, each pass flushed to the device before it is reported done,
// then reads every block back when job->verify is set. A write counts only
// when it moved every byte asked for. A failed call on a disk that is gone
// or in use (ClassifyFailure) is no failed block: it ends the run in
// kEraseDiskGone or kEraseRefused. Returns 1 when the run finished (state
// kEraseFinished), 0 when it was stopped, ended so, or could not start (a
// sector size the engines do not take among the reasons).
int EraseWorker(EraseJob* job);

}  // namespace kvx
