// What the surface runs (Error Scan and Erase) share: the transfer size,
// the sector sizes the engines take and their buffers, the final state of
// a failed transfer and the KB/s of a timed transfer (the benchmark's
// too), and the texts of a position in MiB and of the time a run has taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/transfer_failure.h"
#include "platform/aligned_buffer.h"

namespace kvx {

// Sectors per transfer; each worker's one buffer holds this many.
constexpr int32_t kChunkSectors = 128;

// The sector sizes a disk may have (what READ CAPACITY answers is not
// trusted beyond them).
constexpr uint32_t kMinSectorBytes = 512;
constexpr uint32_t kMaxSectorBytes = 65536;

// Whether the engines take a disk with sectors of this many bytes.
bool SupportedSectorSize(uint32_t bytesPerSector);
// A buffer of sectors × bytesPerSector; invalid, with nothing allocated,
// for a sector size the engines do not take.
AlignedBuffer SectorBuffer(uint32_t bytesPerSector, size_t sectors);

// KB/s for bytes moved in seconds, clamped to the int32 fields that hold
// rates; a time too short for the clock gives the largest rate, never a wrap.
int32_t RateKBps(double bytes, double seconds);

// Whole MiB before sector, counted in the disk's own sector size.
uint64_t SectorMiB(uint64_t sector, uint32_t bytesPerSector);

// "%d:%02d": whole minutes (never wrapped into hours), then seconds.
std::string ElapsedText(int64_t seconds);

}  // namespace kvx
