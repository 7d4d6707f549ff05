#include "jobs/health_report.h"

#include <algorithm>
#include <cstdio>

#include "disk/nvme_smart.h"
#include "text/gbk_text.h"
#include "text/report_text.h"

namespace kvx {
namespace {

constexpr size_t kMinColumnWidth = 9;  // GBK bytes
constexpr size_t kColumnGap = 2;
constexpr size_t kCellTextMax = 99;  // bytes of a cell the report takes

std::string HexId(uint8_t id) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", id);
  return hex;
}

std::vector<HealthRow> AtaRows(const std::vector<HealthAttribute>& attributes) {
  std::vector<HealthRow> rows;
  for (const HealthAttribute& a : attributes)
    rows.push_back({{AttributeRowLabel(a.id), std::to_string(a.value), std::to_string(a.worst),
                     std::to_string(a.threshold), std::to_string(a.raw), StatusText(a.status)},
                    a.status});
  return rows;
}

std::vector<HealthRow> NvmeRows(const NvmeSmartLog& log) {
  std::vector<HealthRow> rows;
  for (const NvmeHealthRow& r : NvmeHealthRows(log))
    rows.push_back({{"(" + HexId(r.offset) + ") " + r.name, "", "", r.threshold, r.value,
                     NvmeStatusText(r.status)},
                    r.status});
  return rows;
}

}  // namespace

std::vector<HealthRow> HealthRowsOf(const HealthResult& result) {
  switch (result.source) {
    case HealthSource::kAta:
      return AtaRows(result.attributes);
    case HealthSource::kNvme:
      return NvmeRows(result.nvme);
    case HealthSource::kNone:
      break;
  }
  return {};
}

std::string PowerOnTextOf(const HealthResult& result) {
  switch (result.source) {
    case HealthSource::kAta:
      return result.powerOnHours ? std::to_string(*result.powerOnHours) : KVX_TRANSLATE_NOOP("kvx", "未知");
    case HealthSource::kNvme:
      return CounterText(result.nvme.powerOnHours);
    case HealthSource::kNone:
      break;
  }
  return "n/a";
}

std::string VerdictTextOf(const HealthResult& result) {
  switch (result.verdict) {
    case HealthVerdict::kFailing:
      return KVX_TRANSLATE_NOOP("kvx", "失败");
    case HealthVerdict::kWarning:
      return KVX_TRANSLATE_NOOP("kvx", "警告");
    case HealthVerdict::kOk:
      return KVX_TRANSLATE_NOOP("kvx", "好");
    case HealthVerdict::kUnknown:
      break;
  }
  return "n/a";
}

std::string HealthReport(const std::string& model, const std::vector<HealthRowTexts>& rows,
                         const std::string& powerOnText, const std::string& healthText) {
  std::vector<HealthRowTexts> cells = rows;
  std::array<size_t, kHealthColumnCount> width;
  width.fill(kMinColumnWidth);
  for (HealthRowTexts& row : cells)
    for (int c = 0; c < kHealthColumnCount; ++c) {
      row[c] = CutToGbkWidth(row[c], kCellTextMax);
      width[c] = std::max(width[c], GbkWidth(row[c]) + kColumnGap);
    }

  std::string r = ReportTitle(model, "健康");
  std::string headings;
  for (int c = 0; c < kHealthColumnCount; ++c) headings += PadToGbkWidth(kHealthHeadings[c], width[c]);
  AppendReportLine(r, {headings});
  for (const HealthRowTexts& row : cells) {
    std::string line;
    for (int c = 0; c < kHealthColumnCount; ++c) line += PadToGbkWidth(row[c], width[c]);
    AppendReportLine(r, {line});
  }
  AppendReportLine(r);
  AppendReportLine(r, {"通电时间              ：", powerOnText});
  AppendReportLine(r, {"健康状态              ：", healthText});
  return r;
}

std::string TextReport(const HealthResult& result) {
  std::vector<HealthRowTexts> rows;
  for (HealthRow& row : HealthRowsOf(result)) rows.push_back(std::move(row.cells));
  return HealthReport(result.model, rows, PowerOnTextOf(result), VerdictTextOf(result));
}

}  // namespace kvx
