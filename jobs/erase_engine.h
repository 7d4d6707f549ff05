// The erase of a whole disk, pass by pass and block by block: the worker
// of the Erase page and of korvex erase.
#pragma once

#include <cstdint>

#include "disk/drive_record.h"
#include "jobs/erase_result.h"
#include "jobs/run_feed.h"
#include "jobs/surface_common.h"  // kChunkSectors

namespace kvx {

struct EraseRequest {
  // handle (the writing one), sectorCount, bytesPerSector, model.
  DriveRecord drive;
  int32_t method = kEraseZeroFill;
  int32_t firstPass = 1;  // to the method's last
  bool verify = false;    // read every block back after the last pass
  // Pieces of 1 MiB kept a few in flight instead of one 128-sector write
  // at a time: the same bytes on the disk, the same blocks and errors.
  bool fast = false;
};

// Writes passes firstPass to the last of the method over every block of
// the disk, each pass flushed to the device before it is done, then reads
// every block back when asked. A write counts only when it moved every
// byte asked for; a failed one is counted and the next block written, and
// a run that wrote every pass with such errors ends kFailed, the first
// one as its error ("write at LBA 2048"). A failed call on a disk that is
// gone or in use (ClassifyFailure) is no failed block: it ends the run in
// kDiskGone or kWriteRefused. A request the worker cannot do (no handle,
// a sector size the engines do not take, a pass outside the method) ends
// kFailed before any write. Snapshots go out after blocks (throttled) and
// at the start and end of every pass.
RunOutcome<EraseResult> RunErase(const EraseRequest& request, RunFeed<EraseResult>& feed);

}  // namespace kvx
