// What an erase did: every pass it wrote, the read-back, and where it
// stands while it runs (the page draws it as it goes, the reports are
// built from it at the end).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobs/erase_pattern.h"
#include "jobs/run_feed.h"

namespace kvx {

using EraseWallTime = std::chrono::system_clock::time_point;

// The read-back keeps the first LBAs that differ, one a block, no more.
constexpr size_t kMismatchesKept = 16;

struct ErasePassResult {
  int32_t number = 0;  // the method's pass, from 1
  ErasePassPattern pattern;
  uint64_t bytes = 0;    // written whole
  double seconds = 0;    // from its first write to its flush
  int32_t errors = 0;    // blocks whose write failed, one more for a failed flush
  bool done = false;     // every block written and flushed
  EraseWallTime started;
  EraseWallTime ended;   // when done
};

struct EraseVerifyResult {
  bool asked = false;
  bool started = false;
  bool done = false;    // every block read back
  uint64_t bytes = 0;   // read back and found as written
  int32_t errors = 0;   // blocks that differ from the last pass or cannot be read
  std::vector<uint64_t> firstMismatches;  // at most kMismatchesKept, in order
  EraseWallTime startedAt;
};

struct EraseResult {
  std::string model;  // the disk the report's title names
  uint64_t sectorCount = 0;
  uint32_t bytesPerSector = 0;
  int32_t method = kEraseZeroFill;
  int32_t firstPass = 1;
  int32_t lastPass = 1;
  bool fast = false;  // pieces of 1 MiB, a few in flight
  std::vector<ErasePassResult> passes;  // from firstPass, the last one perhaps unfinished
  EraseVerifyResult verify;

  // Where the run stands: the sector reached in the current pass or
  // read-back, and the states of its blocks (kBlockPending, kBlockGood,
  // kBlockDamaged), one a cell of the surface map.
  uint64_t position = 0;
  std::vector<int8_t> blocks;
  int32_t blocksDone = 0;           // blocks of the whole run written or read so far
  double blockBytesPerSecond = 0;   // of the last block
  double seconds = 0;               // since the run started, at its last block or its end
  EraseWallTime started;
  EraseWallTime ended;
  // Every pass written and, when asked, read back.
  bool finished = false;
  // How the run ended; empty while it goes on.
  std::optional<RunEnd> end;
};

// The pass reached: the last one begun, firstPass before any.
inline int32_t CurrentPass(const EraseResult& result) {
  return result.passes.empty() ? result.firstPass : result.passes.back().number;
}

// Write errors in all passes so far.
inline int32_t EraseWriteErrors(const EraseResult& result) {
  int32_t errors = 0;
  for (const ErasePassResult& pass : result.passes) errors += pass.errors;
  return errors;
}

// The read-back found blocks that do not hold what was written.
inline bool DriveInTrouble(const EraseResult& result) { return result.verify.errors > 0; }

}  // namespace kvx
