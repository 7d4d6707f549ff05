// The read scan of a whole disk, block by block, for the Error Scan page
// and korvex scan: every block of the surface map read and timed, each
// failed read noted by its first sector.
#pragma once

#include "disk/drive_record.h"
#include "jobs/error_scan_result.h"
#include "jobs/run_feed.h"
#include "jobs/surface_common.h"  // kChunkSectors

namespace kvx {

struct ScanRequest {
  const DriveRecord* drive = nullptr;  // handle, sectorCount, bytesPerSector and model are used
  bool quick = false;                  // two reads a block instead of the whole block
  // The whole blocks in pieces of 1 MiB kept a few in flight; the same
  // blocks, states and failed reads. No effect in quick mode.
  bool fast = false;
};

// The result before the first read: the disk's blocks (BlockPartition),
// all pending; none for no disk or an empty one.
ScanResult PlannedScan(const DriveRecord* drive, bool quick);

// Reads every block of the disk; a read counts only when it moved every
// byte asked for, and a block's first failed read ends its reads. Offers
// a snapshot after each block and publishes one at each failed read.
// Completed when the scan passed the last sector; stopped at the read
// after a stop; failed before any read (no disk, no block, a sector size
// the engines do not take, no buffer); disk gone when a read found the
// disk no longer there (ClassifyFailure: that read is no failed read, and
// its block stays pending).
RunOutcome<ScanResult> RunErrorScan(const ScanRequest& request, RunFeed<ScanResult>& feed);

}  // namespace kvx
