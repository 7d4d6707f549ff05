#include "disk/nvme_logs.h"

#include <endian.h>
#include <nvme/types.h>

#include <algorithm>
#include <cstring>

namespace kvx {
namespace {

static_assert(sizeof(nvme_self_test_log) == kNvmeSelfTestLogSize);
static_assert(sizeof(nvme_error_log_page) == kNvmeErrorEntrySize);

// NVMe sets the short test's limit; it names no polling time for it.
constexpr uint32_t kNvmeShortTestMinutes = 2;

SelfTestKind KindOfCode(uint8_t code) {
  switch (code) {
    case NVME_ST_CODE_SHORT: return SelfTestKind::kShort;
    case NVME_ST_CODE_EXTENDED: return SelfTestKind::kExtended;
    default: return SelfTestKind::kVendor;
  }
}

SelfTestStatus StatusOfResult(uint8_t result) {
  switch (result) {
    case NVME_ST_RESULT_NO_ERR: return SelfTestStatus::kPassed;
    case NVME_ST_RESULT_ABORTED: return SelfTestStatus::kAborted;
    case NVME_ST_RESULT_CLR:
    case NVME_ST_RESULT_NS_REMOVED:
    case NVME_ST_RESULT_ABORTED_FORMAT:
    case NVME_ST_RESULT_ABORTED_UNKNOWN:
    case NVME_ST_RESULT_ABORTED_SANITIZE: return SelfTestStatus::kInterrupted;
    case NVME_ST_RESULT_FATAL_ERR: return SelfTestStatus::kFatalError;
    case NVME_ST_RESULT_UNKNOWN_SEG_FAIL: return SelfTestStatus::kFailedUnknown;
    case NVME_ST_RESULT_KNOWN_SEG_FAIL: return SelfTestStatus::kFailedSegment;
    default: return SelfTestStatus::kUnknown;
  }
}

nvme_id_ctrl Controller(const uint8_t* data) {
  nvme_id_ctrl id;
  std::memcpy(&id, data, sizeof id);
  return id;
}

nvme_self_test_log SelfTestLog(const uint8_t* data) {
  nvme_self_test_log log;
  std::memcpy(&log, data, sizeof log);
  return log;
}

}  // namespace

SelfTestSupport NvmeSelfTestSupport(const uint8_t* identifyController) {
  const nvme_id_ctrl id = Controller(identifyController);
  SelfTestSupport support;
  if (!(le16toh(id.oacs) & NVME_CTRL_OACS_SELF_TEST)) return support;
  support.shortTest = support.extended = true;
  support.shortMinutes = kNvmeShortTestMinutes;
  support.extendedMinutes = le16toh(id.edstt);
  return support;
}

size_t NvmeErrorLogEntries(const uint8_t* identifyController) {
  return size_t{Controller(identifyController).elpe} + 1;
}

SelfTestState ParseNvmeSelfTestState(const uint8_t* log) {
  const nvme_self_test_log st = SelfTestLog(log);
  SelfTestState state;
  const uint8_t operation = st.current_operation & 0x0F;
  state.running = operation != 0;
  if (state.running) {
    state.kind = KindOfCode(operation);
    state.remainingPercent = 100 - std::min(100, st.completion & 0x7F);
  }
  return state;
}

std::vector<SelfTestEntry> ParseNvmeSelfTestLog(const uint8_t* log) {
  const nvme_self_test_log st = SelfTestLog(log);
  std::vector<SelfTestEntry> entries;
  for (const nvme_st_result& r : st.result) {
    const uint8_t result = r.dsts & NVME_ST_RESULT_MASK;
    if (result == NVME_ST_RESULT_NOT_USED) continue;
    SelfTestEntry entry;
    entry.kind = KindOfCode(r.dsts >> NVME_ST_CODE_SHIFT);
    entry.status = StatusOfResult(result);
    entry.lifetimeHours = le64toh(r.poh);
    if (r.vdi & NVME_ST_VALID_DIAG_INFO_FLBA) entry.firstErrorLba = le64toh(r.flba);
    entries.push_back(entry);
  }
  return entries;
}

ErrorLog ParseNvmeErrorLog(const uint8_t* entries, size_t count) {
  ErrorLog log;
  for (size_t i = 0; i < count; ++i) {
    nvme_error_log_page page;
    std::memcpy(&page, entries + i * kNvmeErrorEntrySize, sizeof page);
    const uint64_t number = le64toh(page.error_count);
    if (number == 0) continue;
    ErrorLogEntry entry;
    entry.number = number;
    entry.lba = le64toh(page.lba);
    entry.nvmeStatus = static_cast<uint16_t>(le16toh(page.status_field) >> 1);
    entry.queueId = le16toh(page.sqid);
    entry.commandId = le16toh(page.cmdid);
    log.entries.push_back(entry);
    log.count = std::max(log.count, number);
  }
  std::sort(log.entries.begin(), log.entries.end(),
            [](const ErrorLogEntry& a, const ErrorLogEntry& b) { return a.number > b.number; });
  return log;
}

}  // namespace kvx
