// The Health page's rows, colours and verdict from the SMART attributes,
// and its report.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ui/colorref.h"
#include "disk/nvme_smart.h"
#include "disk/smart.h"
#include "pages/style_resolver.h"

namespace kvx {

inline constexpr int kHealthColumnCount = 6;
struct HealthColumn {
  const char* heading;
  int width;                          // pixels
  std::optional<ColorRef> background;  // none: the list's own
};
extern const std::array<HealthColumn, kHealthColumnCount> kHealthColumns;
using HealthRowTexts = std::array<std::string, kHealthColumnCount>;

inline constexpr ColorRef kFailedRowColor = Rgb(255, 48, 48);
inline constexpr ColorRef kWarningRowColor = Rgb(255, 255, 48);
inline constexpr ColorRef kHealthOkColor = Rgb(0, 192, 0);
inline constexpr ColorRef kHealthFailedColor = Rgb(192, 0, 0);
inline constexpr ColorRef kHealthWarningColor = Rgb(192, 128, 0);

struct HealthRow {
  HealthRowTexts cells;
  AttributeStatus status = AttributeStatus::Ok;
};

// What the page shows; without SMART data no rows, "n/a" and no verdict colour.
struct HealthView {
  std::vector<HealthRow> rows;
  std::string powerOnText = "n/a";
  std::string healthText = "n/a";
  std::optional<ColorRef> healthColor;
};

// One row per attribute, the power-on count and the verdict with its colour.
HealthView BuildHealthView(const std::vector<SmartAttribute>& attributes);

// An NVMe disk's rows from its SMART / Health log: the field's offset and
// name, its threshold and value in the threshold and data columns; the
// power-on hours and the verdict "失败", "警告" or "好" with its colour.
HealthView BuildNvmeHealthView(const NvmeSmartLog& log);

// The row format a status calls for: red and bold for a failed attribute,
// yellow for a warned one, none for a plain good one.
std::optional<CellFormat> RowFormatFor(AttributeStatus status);

// The report: the heading line and the rows padded to the column widths
// in GBK bytes, then the power-on and health lines, every line ending in CR LF.
std::string HealthReport(const std::string& model, const std::vector<HealthRowTexts>& rows,
                         const std::string& powerOnText, const std::string& healthText);

}  // namespace kvx
