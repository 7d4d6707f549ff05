// The read scan of a whole disk, block by block, for the Error Scan page:
// the job record the page and its worker share, and the worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "disk/drive_record.h"
#include "jobs/job_state.h"
#include "jobs/progress_sink.h"
#include "jobs/surface_common.h"  // kChunkSectors

namespace kvx {

// The code of the report sent while `position` names a read that failed;
// any other code is the index of the block just done.
constexpr int kScanReadFailed = -1;

// The page fills the record before a run; the worker writes `position`,
// `damagedCount` and `speedKBps` and then reports, so the page reads them
// while the worker waits in `progress`. Only `state` is written by both.
struct ErrorScanJob {
  ProgressSink progress;  // receives (block index or kScanReadFailed, 1 damaged / 0 good)
  bool powerSchemeSwitched = false;
  bool quick = false;  // two reads a block instead of the whole block
  std::atomic<int> state{kStateIdle};
  DriveRecord* drive = nullptr;  // handle, sectorCount and bytesPerSector are used
  int32_t blockCount = 0;        // from BlockPartition
  int32_t damagedCount = 0;      // failed reads so far
  uint64_t position = 0;         // sector of the read in progress, or reached
  int32_t speedKBps = 0;         // of the last finished block
};

// Reads every block of job->drive and reports each failed read and each
// block; a read counts only when it moved every byte asked for. The page
// sets `state` to kStateRunning first. Returns 1 when the scan passed the
// last sector (state kStateCompleted), 0 when it was stopped, could not
// start (no disk, no block, a sector size the engines do not take, no
// buffer: kStateFailed) or met a disk that went away (kStateDiskGone,
// ClassifyFailure; that read is no failed read). The last report (0, 0)
// comes with the final state set.
int ErrorScanWorker(ErrorScanJob* job);

}  // namespace kvx
