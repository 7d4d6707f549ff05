#include "jobs/profile_report.h"

#include "text/fill_text.h"
#include "text/gbk_text.h"
#include "text/number_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

constexpr size_t kNameWidth = 20;   // GBK bytes of the first column
constexpr size_t kCellWidth = 11;

std::string RightAligned(const std::string& text) {
  return text.size() >= kCellWidth ? text : std::string(kCellWidth - text.size(), ' ') + text;
}

}  // namespace

std::string ProfileRowName(const ProfileFigures& f, Wording wording) {
  return Fill(wording(f.write ? KVX_TRANSLATE_NOOP("kvx", "%1 写入") : KVX_TRANSLATE_NOOP("kvx", "%1 读取")),
              {f.shape.name ? f.shape.name : ""});
}

std::array<std::string, 6> ProfileCells(const ProfileFigures& f) {
  return {FixedText(f.bytesPerSecond / 1e6, 1), FixedText(f.iops, 0),
          FixedText(f.latencyUs.p50, 0),       FixedText(f.latencyUs.p99, 0),
          FixedText(f.latencyUs.p999, 0),      FixedText(f.latencyUs.max, 0)};
}

std::string TextReport(const ProfileResult& result) {
  std::string r = ReportTitle(result.model, "队列深度");
  AppendReportLine(r, {result.onFile ? "测试文件：" : "磁盘：", result.target});
  AppendReportLine(r, {"区域：", std::to_string(result.spanBytes >> 20), " MB，每项 ",
                       FixedText(result.secondsPerProfile, 1), " 秒"});
  AppendReportLine(r);
  std::string heading = PadToGbkWidth("", kNameWidth);
  for (const char* h : {"MB/s", "IOPS", "p50 us", "p99 us", "p99.9 us", "max us"})
    heading += RightAligned(h);
  AppendReportLine(r, {heading});
  for (const ProfileFigures& f : result.profiles) {
    std::string line = PadToGbkWidth(ProfileRowName(f), kNameWidth);
    for (const std::string& cell : ProfileCells(f)) line += RightAligned(cell);
    AppendReportLine(r, {line});
  }
  return r;
}

}  // namespace kvx
