// The fast pass of the surface runs (Error Scan and Erase): every block's
// sectors moved in pieces of 1 MiB, a few kept in flight, handed back in
// disk order. A piece that does not move whole sends its block back to the
// caller's own chunk-by-chunk pass from that piece on, so the map and the
// lists come out as that pass gives them.
#pragma once

#include <cstdint>
#include <functional>

#include "jobs/block_partition.h"
#include "platform/io_queue.h"

namespace kvx {

// Transfers in flight, and the bytes of one, in the fast pass.
constexpr unsigned kFastDepth = 4;
constexpr uint64_t kFastPieceBytes = 1 << 20;

// The sectors of one fast piece: kFastPieceBytes in whole chunks of
// kChunkSectors, at least one chunk; pieces start a whole number of
// chunks into their block, where the chunk-by-chunk pass starts its reads.
int32_t FastPieceSectors(uint32_t bytesPerSector);

struct SurfacePiece {
  int32_t block = 0;
  uint64_t lba = 0;
  int32_t sectors = 0;
};

struct PipelineHooks {
  bool write = false;
  // The buffer of a piece in flight in slot (0 to depth - 1).
  std::function<void*(unsigned slot)> buffer;
  // A piece came back, in disk order, with what the transfer answered
  // (bytes moved or -errno): whether it counts as moved whole.
  std::function<bool(const SurfacePiece& piece, int64_t result, const void* data)> accept;
  // Every piece of block moved whole.
  std::function<void(int32_t block)> blockDone;
  // The caller's own pass over block from sector from on, after a piece
  // there failed; false ends the run (a stop, a disk gone).
  std::function<bool(int32_t block, uint64_t from)> redo;
  // Asked after every piece.
  std::function<bool()> stopRequested;
};

enum class PipelineEnd { kDone, kStopped, kEnded, kQueueFailed };

// Moves every block of layout through queue; kQueueFailed (errno kept)
// when a wait for a completion failed. Nothing is in flight on return.
PipelineEnd RunPieces(IoQueue& queue, const BlockLayout& layout, uint32_t bytesPerSector,
                      const PipelineHooks& hooks);

}  // namespace kvx
