// The Health tab's rows as texts, and its report, from the health result.
#pragma once

#include "platform/wording.h"

#include <array>
#include <string>
#include <vector>

#include "disk/smart.h"
#include "jobs/health_result.h"

namespace kvx {

inline constexpr int kHealthColumnCount = 6;
inline constexpr std::array<const char*, kHealthColumnCount> kHealthHeadings = {
    "ID", KVX_TRANSLATE_NOOP("kvx", "当前"), KVX_TRANSLATE_NOOP("kvx", "最差"),
    KVX_TRANSLATE_NOOP("kvx", "门限值"), KVX_TRANSLATE_NOOP("kvx", "数据"), KVX_TRANSLATE_NOOP("kvx", "状态")};
using HealthRowTexts = std::array<std::string, kHealthColumnCount>;

struct HealthRow {
  HealthRowTexts cells;
  AttributeStatus status = AttributeStatus::Ok;
};

// One row per attribute (ATA) or per field of the log (NVMe: its offset
// and name, its threshold and value in the threshold and data columns).
std::vector<HealthRow> HealthRowsOf(const HealthResult& result);
// The power-on count: "n/a" without SMART, "未知" without attribute 9.
std::string PowerOnTextOf(const HealthResult& result);
// The verdict: "n/a" without SMART, else "失败", "警告" or "好".
std::string VerdictTextOf(const HealthResult& result);

// The report: the heading line and the rows padded to the column widths
// in GBK bytes, then the power-on and health lines, every line ending in CR LF.
std::string HealthReport(const std::string& model, const std::vector<HealthRowTexts>& rows,
                         const std::string& powerOnText, const std::string& healthText);
// The lines that follow the report's own for a drive whose logs were read:
// the self-tests it offers, the one under way, the self-test log as a
// table and the error log's count with its entries (an NVMe controller's
// with its status field and queue, an ATA drive's with its registers and
// times); empty for a drive that was not asked.
std::string DriveLogsReport(const DriveLogs& logs, bool nvme);

// The report of a result: HealthReport, then DriveLogsReport.
std::string TextReport(const HealthResult& result);

}  // namespace kvx
