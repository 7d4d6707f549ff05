#include "jobs/health_report.h"

#include <algorithm>
#include <cstdio>

#include "disk/nvme_smart.h"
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

// One table line: each cell padded to its width, the last one as it is.
template <size_t N>
std::string TableLine(const std::array<std::string, N>& cells, const std::array<size_t, N>& widths) {
  std::string line = "  ";
  for (size_t c = 0; c < N; ++c) line += c + 1 < N ? PadToGbkWidth(cells[c], widths[c]) : cells[c];
  return line;
}

std::string Hex(unsigned value, int digits) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string OfferedText(const SelfTestSupport& s) {
  std::string text;
  const auto add = [&](bool offered, SelfTestKind kind) {
    if (offered) text += (text.empty() ? "" : "、") + std::string(SelfTestKindText(kind));
  };
  add(s.shortTest, SelfTestKind::kShort);
  add(s.extended, SelfTestKind::kExtended);
  add(s.conveyance, SelfTestKind::kConveyance);
  return text.empty() ? "不支持" : text;
}

void AppendSelfTests(std::string& r, const DriveLogs& logs) {
  AppendReportLine(r, {Label("自检"), OfferedText(logs.support)});
  if (logs.state.running)
    AppendReportLine(r, {Label("正在进行的自检"), logs.state.kind ? SelfTestKindText(*logs.state.kind) : "",
                         logs.state.kind ? "，" : "", "剩余 ", std::to_string(logs.state.remainingPercent), "%"});
  if (!logs.selfTestLogRead) {
    if (logs.support.any()) AppendReportLine(r, {Label("自检日志"), "无法读取"});
    return;
  }
  AppendReportLine(r, {Label("自检日志"), std::to_string(logs.selfTests.size()), " 项"});
  if (logs.selfTests.empty()) return;
  constexpr std::array<size_t, 6> widths = {6, 18, 24, 8, 12, 0};
  AppendReportLine(r, {TableLine<6>({"编号", "类型", "状态", "剩余", "通电时间", "首个错误 LBA"}, widths)});
  for (size_t i = 0; i < logs.selfTests.size(); ++i) {
    const SelfTestEntry& e = logs.selfTests[i];
    const std::string kind = std::string(SelfTestKindText(e.kind)) + (e.captive ? "（独占）" : "");
    const std::string remaining = e.remainingPercent ? std::to_string(*e.remainingPercent) + "%" : "-";
    AppendReportLine(r, {TableLine<6>({std::to_string(i + 1), kind, SelfTestStatusText(e.status), remaining,
                                       std::to_string(e.lifetimeHours), LbaText(e.firstErrorLba)},
                                      widths)});
  }
}

void AppendErrors(std::string& r, const ErrorLog& log, bool nvme) {
  AppendReportLine(r, {Label("错误日志"), std::to_string(log.count), " 个错误"});
  if (log.entries.empty()) return;
  if (nvme) {
    constexpr std::array<size_t, 5> widths = {10, 16, 10, 10, 0};
    AppendReportLine(r, {TableLine<5>({"编号", "LBA", "状态", "队列", "命令 ID"}, widths)});
    for (const ErrorLogEntry& e : log.entries)
      AppendReportLine(r, {TableLine<5>({std::to_string(e.number), LbaText(e.lba), Hex(e.nvmeStatus, 4),
                                         std::to_string(e.queueId), std::to_string(e.commandId)},
                                        widths)});
    return;
  }
  constexpr std::array<size_t, 7> widths = {8, 16, 12, 16, 8, 8, 0};
  AppendReportLine(r, {TableLine<7>({"编号", "LBA", "通电时间", "命令时间 (ms)", "命令", "错误", "状态"}, widths)});
  for (const ErrorLogEntry& e : log.entries)
    AppendReportLine(r, {TableLine<7>({std::to_string(e.number), LbaText(e.lba),
                                       e.lifetimeHours ? std::to_string(*e.lifetimeHours) : "-",
                                       e.timestampMs ? std::to_string(*e.timestampMs) : "-",
                                       Hex(e.command, 2), Hex(e.error, 2), Hex(e.status, 2)},
                                      widths)});
}

}  // namespace

std::string LbaText(const std::optional<uint64_t>& lba) { return lba ? std::to_string(*lba) : "-"; }

std::string DriveLogsReport(const DriveLogs& logs, bool nvme) {
  std::string r;
  if (!logs.queried) return r;
  AppendReportLine(r);
  AppendSelfTests(r, logs);
  if (logs.errorLog) {
    AppendReportLine(r);
    AppendErrors(r, *logs.errorLog, nvme);
  }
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
      return result.powerOnHours ? std::to_string(*result.powerOnHours) : "未知";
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
      return "失败";
    case HealthVerdict::kWarning:
      return "警告";
    case HealthVerdict::kOk:
      return "好";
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
