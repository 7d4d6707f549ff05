// The three phases of the low-level benchmark (transfer rate, access time,
// burst rate) and the averages the pages show.
#pragma once

#include <cstdint>

#include "jobs/benchmark_context.h"

namespace kvx {

// Each worker measures one phase on context->disk, reports every sample
// and its end to context->progress with `state` set, and returns 1 when
// the phase completed, 0 when it was stopped or failed. No transfer asks
// past the disk's end, rates count the bytes really moved, and a transfer
// that moves nothing fails the phase (BenchmarkRefusal tells beforehand
// whether the disk is large enough): in kStateDiskGone or
// kStateWriteRefused when ClassifyFailure says why, else kStateFailed. A
// sector size the engines do not take fails before anything is allocated.
int TransferRateWorker(BenchmarkContext* context);
int AccessTimeWorker(BenchmarkContext* context);
int BurstRateWorker(BenchmarkContext* context);

// Mean of the 200 transfer-rate samples in KB/s.
int32_t AverageTransferRate(const BenchmarkContext& context);
// Mean of the 800 access times in milliseconds.
double AverageAccessTime(const BenchmarkContext& context);

}  // namespace kvx
