// /proc/stat text, at any clock-tick rate.
//
// Input: the ticks per second as 4 bytes (a signed number), then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cpu_times.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  fuzz::FuzzInput in(data, size);
  const long ticksPerSecond = static_cast<int32_t>(in.Take<uint32_t>());
  const std::string text = in.Rest();
  CpuTimes times;
  times.processorCount = -7;
  const bool parsed = ParseCpuTimes(text, ticksPerSecond, times);
  fuzz::Require(parsed ? times.processorCount >= 0 : times.processorCount == -7,
                "a failed parse leaves the result alone");
  fuzz::Require(!parsed || ticksPerSecond > 0, "no parse without a tick rate");
  return 0;
}
