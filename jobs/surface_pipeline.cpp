#include "jobs/surface_pipeline.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "jobs/surface_common.h"

namespace kvx {

namespace {

struct Slot {
  SurfacePiece piece;
  bool done = false;
  int64_t result = 0;
};

// The pieces of the blocks in disk order, from a block on.
class PieceCursor {
 public:
  PieceCursor(const BlockLayout& layout, int32_t pieceSectors)
      : layout_(layout), pieceSectors_(pieceSectors) {}

  void StartAt(int32_t block) {
    block_ = block;
    at_ = block < layout_.blockCount ? BlockStart(layout_, block) : 0;
  }

  bool Next(SurfacePiece& piece) {
    if (block_ >= layout_.blockCount) return false;
    const uint64_t end = BlockStart(layout_, block_) + BlockLength(layout_, block_);
    piece = {block_, at_, static_cast<int32_t>(std::min<uint64_t>(end - at_, pieceSectors_))};
    at_ += static_cast<uint64_t>(piece.sectors);
    if (at_ == end) StartAt(block_ + 1);
    return true;
  }

 private:
  const BlockLayout& layout_;
  int32_t pieceSectors_;
  int32_t block_ = 0;
  uint64_t at_ = 0;
};

}  // namespace

int32_t FastPieceSectors(uint32_t bytesPerSector) {
  const uint64_t chunkBytes = uint64_t{kChunkSectors} * bytesPerSector;
  const uint64_t chunks = std::max<uint64_t>(1, kFastPieceBytes / std::max<uint64_t>(chunkBytes, 1));
  return static_cast<int32_t>(chunks * kChunkSectors);
}

PipelineEnd RunPieces(IoQueue& queue, const BlockLayout& layout, uint32_t bytesPerSector,
                      const PipelineHooks& hooks) {
  const unsigned depth = queue.Depth();
  std::vector<Slot> slots(depth);
  PieceCursor cursor(layout, FastPieceSectors(bytesPerSector));
  cursor.StartAt(0);
  // Pieces are numbered as queued; piece n lives in slot n % depth.
  uint64_t head = 0, tail = 0;
  const auto fill = [&] {
    SurfacePiece piece;
    while (tail - head < depth && cursor.Next(piece)) {
      const unsigned slot = static_cast<unsigned>(tail % depth);
      slots[slot] = {piece, false, 0};
      // A piece the queue does not take goes the chunk-by-chunk way.
      if (!queue.Queue({hooks.write, hooks.buffer(slot),
                        static_cast<size_t>(piece.sectors) * bytesPerSector,
                        static_cast<int64_t>(piece.lba * bytesPerSector), tail}))
        slots[slot] = {piece, true, -EAGAIN};
      ++tail;
    }
  };
  // What is still in flight is forgotten: its block is read again or the run ends.
  const auto drain = [&] {
    IoCompletion ignored;
    while (queue.InFlight() > 0 && queue.Wait(ignored)) {
    }
    head = tail;
  };
  fill();
  while (head < tail) {
    const unsigned slot = static_cast<unsigned>(head % depth);
    while (!slots[slot].done) {
      IoCompletion completion;
      if (!queue.Wait(completion)) {
        drain();
        return PipelineEnd::kQueueFailed;
      }
      Slot& answered = slots[completion.tag % depth];
      answered.done = true;
      answered.result = completion.result;
    }
    const SurfacePiece piece = slots[slot].piece;
    const bool whole = hooks.accept(piece, slots[slot].result, hooks.buffer(slot));
    ++head;
    if (!whole) {
      drain();
      if (!hooks.redo(piece.block, piece.lba)) return PipelineEnd::kEnded;
      cursor.StartAt(piece.block + 1);
    } else if (piece.lba + static_cast<uint64_t>(piece.sectors) ==
               BlockStart(layout, piece.block) + BlockLength(layout, piece.block)) {
      hooks.blockDone(piece.block);
    }
    if (hooks.stopRequested()) {
      drain();
      return PipelineEnd::kStopped;
    }
    fill();
  }
  return PipelineEnd::kDone;
}

}  // namespace kvx
