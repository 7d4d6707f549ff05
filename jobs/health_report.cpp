#include "jobs/health_report.h"

#include <algorithm>
#include <cstdio>

#include "disk/nvme_smart.h"
#include "jobs/drive_logs_table.h"
#include "jobs/self_test_texts.h"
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

// A label padded as the report's own labels are, before its full-width colon.
std::string Label(const char* text) { return PadToGbkWidth(text, 22) + "："; }

// The table indented, each cell padded to its column's width but the last.
void AppendTable(std::string& r, const LogTable& table) {
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text = "  ";
    for (size_t c = 0; c < cells.size(); ++c)
      text += c + 1 < cells.size() ? PadToGbkWidth(cells[c], table.widths[c]) : cells[c];
    AppendReportLine(r, {text});
  };
  line(table.headings);
  for (const std::vector<std::string>& row : table.rows) line(row);
}

void AppendSelfTests(std::string& r, const DriveLogs& logs) {
  AppendReportLine(r, {Label("自检"), OfferedTestsText(logs.support)});
  if (logs.state.running)
    AppendReportLine(r, {Label("正在进行的自检"), logs.state.kind ? SelfTestKindText(*logs.state.kind) : "",
                         logs.state.kind ? "，" : "", "剩余 ", std::to_string(logs.state.remainingPercent), "%"});
  if (!logs.selfTestLogRead) {
    if (logs.support.any()) AppendReportLine(r, {Label("自检日志"), "无法读取"});
    return;
  }
  AppendReportLine(r, {Label("自检日志"), std::to_string(logs.selfTests.size()), " 项"});
  if (!logs.selfTests.empty()) AppendTable(r, SelfTestLogTable(logs.selfTests));
}

}  // namespace

std::string DriveLogsReport(const DriveLogs& logs, bool nvme) {
  std::string r;
  if (!logs.queried) return r;
  AppendReportLine(r);
  AppendSelfTests(r, logs);
  if (!logs.errorLog) return r;
  AppendReportLine(r);
  AppendReportLine(r, {Label("错误日志"), std::to_string(logs.errorLog->count), " 个错误"});
  if (!logs.errorLog->entries.empty()) AppendTable(r, ErrorLogTable(*logs.errorLog, nvme));
  return r;
}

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
  return HealthReport(result.model, rows, PowerOnTextOf(result), VerdictTextOf(result)) +
         DriveLogsReport(result.logs, result.source == HealthSource::kNvme);
}

}  // namespace kvx
