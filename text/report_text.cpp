#include "text/report_text.h"

namespace kvx {

std::string ReportTitle(std::string_view model, std::string_view kind) {
  std::string title;
  AppendReportLine(title, {"Korvex Pro: ", model, " ", kind});
  AppendReportLine(title);
  return title;
}

void AppendReportLine(std::string& report, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) report += piece;
  report += kCrLf;
}

}  // namespace kvx
