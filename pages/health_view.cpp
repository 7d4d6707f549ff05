#include "pages/health_view.h"

namespace kvx {
namespace {

std::optional<ColorRef> VerdictColor(HealthVerdict verdict) {
  switch (verdict) {
    case HealthVerdict::kFailing:
      return kHealthFailedColor;
    case HealthVerdict::kWarning:
      return kHealthWarningColor;
    case HealthVerdict::kOk:
      return kHealthOkColor;
    case HealthVerdict::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

const std::array<HealthColumn, kHealthColumnCount> kHealthColumns = {{
    {kHealthHeadings[0], 190, Rgb(224, 224, 224)},
    {kHealthHeadings[1], 55, std::nullopt},
    {kHealthHeadings[2], 55, Rgb(240, 240, 240)},
    {kHealthHeadings[3], 70, std::nullopt},
    {kHealthHeadings[4], 60, Rgb(240, 240, 240)},
    {kHealthHeadings[5], 50, std::nullopt},
}};

HealthView HealthViewOf(const HealthResult& result) {
  return {HealthRowsOf(result), PowerOnTextOf(result), VerdictTextOf(result),
          VerdictColor(result.verdict)};
}

HealthView BuildHealthView(const std::vector<SmartAttribute>& attributes) {
  return HealthViewOf(HealthFromAttributes(attributes));
}

HealthView BuildNvmeHealthView(const NvmeSmartLog& log) {
  return HealthViewOf(HealthFromNvmeLog(log));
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

}  // namespace kvx
