#include "pages/health_report.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace

const std::array<HealthColumn, kHealthColumnCount> kHealthColumns = {{
    {"ID", 190, Rgb(224, 224, 224)},
    {"当前", 55, std::nullopt},
    {"最差", 55, Rgb(240, 240, 240)},
    {"门限值", 70, std::nullopt},
    {"数据", 60, Rgb(240, 240, 240)},
    {"状态", 50, std::nullopt},
}};

HealthView BuildHealthView(const std::vector<SmartAttribute>& attributes) {
  HealthView view;
  for (const SmartAttribute& a : attributes) {
    HealthRow row;
    row.status = EvaluateAttribute(a.id, a.worst, a.threshold, a.raw);
    row.cells = {AttributeRowLabel(a.id), std::to_string(a.current), std::to_string(a.worst),
                 std::to_string(a.threshold), std::to_string(a.raw), StatusText(row.status)};
    view.rows.push_back(std::move(row));
  }
  view.powerOnText = PowerOnText(attributes);
  const AttributeStatus verdict = OverallHealth(attributes);
  view.healthText = StatusText(verdict);
  view.healthColor = verdict == AttributeStatus::Failed ? kHealthFailedColor : kHealthOkColor;
  return view;
}

HealthView BuildNvmeHealthView(const NvmeSmartLog& log) {
  HealthView view;
  const std::vector<NvmeHealthRow> rows = NvmeHealthRows(log);
  for (const NvmeHealthRow& r : rows) {
    HealthRow row;
    row.status = r.status;
    row.cells = {"(" + HexId(r.offset) + ") " + r.name, "", "", r.threshold, r.value,
                 NvmeStatusText(r.status)};
    view.rows.push_back(std::move(row));
  }
  view.powerOnText = CounterText(log.powerOnHours);
  const AttributeStatus verdict = NvmeVerdict(rows, log);
  view.healthText = NvmeStatusText(verdict);
  view.healthColor = verdict == AttributeStatus::Failed         ? kHealthFailedColor
                     : verdict == AttributeStatus::OkWithWarning ? kHealthWarningColor
                                                                 : kHealthOkColor;
  return view;
}

std::optional<CellFormat> RowFormatFor(AttributeStatus status) {
  switch (status) {
    case AttributeStatus::Failed:
      return CellFormat{kFormatBkColor | kFormatBold, 0, kFailedRowColor};
    case AttributeStatus::OkWithWarning:
      return CellFormat{kFormatBkColor, 0, kWarningRowColor};
    case AttributeStatus::Ok:
      break;
  }
  return std::nullopt;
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
  for (int c = 0; c < kHealthColumnCount; ++c)
    headings += PadToGbkWidth(kHealthColumns[c].heading, width[c]);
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

}  // namespace kvx
