// The NVMe controller's own logs as plain records: the Device Self-test log
// (page 06h) and the Error Information log (page 01h), and what Identify
// Controller says of self-tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk/drive_logs.h"

namespace kvx {

inline constexpr size_t kNvmeSelfTestLogSize = 564;
inline constexpr size_t kNvmeErrorEntrySize = 64;

// The self-tests of a controller whose OACS has bit 4 (Device Self-test):
// short (at most 2 minutes, as NVMe sets it) and extended (EDSTT minutes).
SelfTestSupport NvmeSelfTestSupport(const uint8_t* identifyController);
// The error log's entries the controller keeps (ELPE + 1).
size_t NvmeErrorLogEntries(const uint8_t* identifyController);

// The operation under way and the results, newest first.
SelfTestState ParseNvmeSelfTestState(const uint8_t* log);
std::vector<SelfTestEntry> ParseNvmeSelfTestLog(const uint8_t* log);
// The used entries (Error Count not 0) of an error log read whole, newest first.
ErrorLog ParseNvmeErrorLog(const uint8_t* entries, size_t count);

}  // namespace kvx
