// What the Health page draws of a health result: rows, colours and the
// verdict with its colour.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ui/colorref.h"
#include "jobs/health_report.h"
#include "jobs/self_test_engine.h"
#include "pages/style_resolver.h"
#include "platform/wording.h"

namespace kvx {

struct HealthColumn {
  const char* heading;
  int width;                          // pixels
  std::optional<ColorRef> background;  // none: the list's own
};
extern const std::array<HealthColumn, kHealthColumnCount> kHealthColumns;

inline constexpr ColorRef kFailedRowColor = Rgb(255, 48, 48);
inline constexpr ColorRef kWarningRowColor = Rgb(255, 255, 48);
inline constexpr ColorRef kHealthOkColor = Rgb(0, 192, 0);
inline constexpr ColorRef kHealthFailedColor = Rgb(192, 0, 0);
inline constexpr ColorRef kHealthWarningColor = Rgb(192, 128, 0);

// What the page shows; without SMART data no rows, "n/a" and no verdict colour.
struct HealthView {
  std::vector<HealthRow> rows;
  std::string powerOnText = "n/a";
  std::string healthText = "n/a";
  std::optional<ColorRef> healthColor;
};

// The rows, the power-on count and the verdict with its colour.
HealthView HealthViewOf(const HealthResult& result);
// The view of parsed ATA attributes.
HealthView BuildHealthView(const std::vector<SmartAttribute>& attributes);
// The view of an NVMe disk's SMART / Health log: the verdict "失败", "警告"
// or "好" with its colour.
HealthView BuildNvmeHealthView(const NvmeSmartLog& log);

// Why the page shows no attributes: the drive answers no ATA commands, has
// no SMART, or its read failed; empty when it shows them.
std::string NoSmartText(const DriveRecord* drive, const HealthResult& result,
                        Wording wording = SourceWording);

// The self-test controls beside the verdict: the buttons (none for a drive
// without self-tests, which gets the reason instead), which of them can be
// pressed, the progress bar and the line beside it, the logs button.
struct SelfTestPanel {
  std::string reason;  // why there are no buttons
  bool buttonsShown = false;
  bool logsShown = false;
  bool shortEnabled = false;
  bool extendedEnabled = false;
  bool conveyanceEnabled = false;
  bool abortEnabled = false;
  bool progressShown = false;
  int progressPercent = 0;  // done
  std::string text;         // the time left or the last test, in a few words
  std::string detail;       // the same at length, for its tooltip
};

// The panel for a result; progress: the page's own run under way.
SelfTestPanel SelfTestPanelOf(const DriveRecord* drive, const HealthResult& result,
                              const std::optional<SelfTestProgress>& progress,
                              Wording wording = SourceWording);

// The row format a status calls for: red and bold for a failed attribute,
// yellow for a warned one, none for a plain good one.
std::optional<CellFormat> RowFormatFor(AttributeStatus status);

}  // namespace kvx
