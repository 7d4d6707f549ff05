// What the surface runs (Error Scan and Erase) share: the transfer size,
// the KB/s of a timed transfer (the benchmark's too), and the texts of a
// position in MiB and of the time a run has taken.
#pragma once

#include <cstdint>
#include <string>

namespace kvx {

// Sectors per transfer; each worker's one buffer holds this many.
constexpr int32_t kChunkSectors = 128;

// KB/s for bytes moved in seconds, clamped to the int32 fields that hold
// rates; a time too short for the clock gives the largest rate, never a wrap.
int32_t RateKBps(double bytes, double seconds);

// Whole MiB before sector, counted in the disk's own sector size.
uint64_t SectorMiB(uint64_t sector, uint32_t bytesPerSector);

// "%d:%02d": whole minutes (never wrapped into hours), then seconds.
std::string ElapsedText(int64_t seconds);

}  // namespace kvx
