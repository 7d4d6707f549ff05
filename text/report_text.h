// The frame every page's text report shares: the title line naming the
// disk, and lines that end in CR LF.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kvx {

inline constexpr std::string_view kCrLf = "\r\n";

// "Korvex Pro: <model> <kind>" and an empty line, both ending in CR LF.
std::string ReportTitle(std::string_view model, std::string_view kind);

// Appends the pieces, one after the other, and CR LF; no pieces append an
// empty line.
void AppendReportLine(std::string& report, std::initializer_list<std::string_view> pieces = {});

}  // namespace kvx
