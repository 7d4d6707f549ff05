#include "app/page_table.h"

#include <array>

#include "jobs/aam_json.h"
#include "jobs/aam_report.h"
#include "jobs/benchmark_json.h"
#include "jobs/benchmark_report.h"
#include "jobs/erase_json.h"
#include "jobs/erase_report.h"
#include "jobs/error_scan_json.h"
#include "jobs/error_scan_report.h"
#include "jobs/file_bench_json.h"
#include "jobs/file_bench_report.h"
#include "jobs/folder_report.h"
#include "jobs/folder_usage_json.h"
#include "jobs/health_json.h"
#include "jobs/health_report.h"
#include "jobs/history_json.h"
#include "jobs/info_json.h"
#include "jobs/info_report.h"
#include "jobs/monitor_json.h"
#include "jobs/profile_json.h"
#include "jobs/profile_report.h"
#include "pages/aam_page.h"
#include "pages/benchmark_page.h"
#include "pages/disk_monitor_page.h"
#include "pages/erase_page.h"
#include "pages/error_scan_page.h"
#include "pages/file_bench_page.h"
#include "pages/folder_usage_page.h"
#include "pages/health_page.h"
#include "pages/history_page.h"
#include "pages/info_page.h"
#include "pages/profile_page.h"
#include "platform/wording.h"
#include "ui/disk_page.h"

namespace kvx {
namespace {

template <class Page>
CDiskPage* Make(ShellState& shell, uint32_t resizeBit) {
  return new Page(shell, resizeBit);
}

// Each page's serializers are those of its result.
template <class Page>
std::string Text(const CDiskPage& page) {
  std::string report;
  static_cast<const Page&>(page).AppendReport(report);
  return report;
}
template <class Page>
QJsonObject Json(const CDiskPage& page) {
  return JsonReport(static_cast<const Page&>(page).result());
}
// The history's JSON is the history the page shows.
QJsonObject HistoryReport(const CDiskPage& page) {
  return HistoryJson(static_cast<const CHistory&>(page).history());
}
template <class Page>
bool Trouble(const CDiskPage& page) {
  return DriveInTrouble(static_cast<const Page&>(page).result());
}

constexpr PageRow kRows[] = {
    // index, keyword, switch order, test, caption, picture, factory, resize bit,
    // unattended end, /START; text report, logged, JSON, trouble
    {kPageBenchmark, "BENCHMARK", 0, "bench", KVX_TRANSLATE_NOOP("kvx", "基准"), ":/tabs/benchmark.svg", Make<CBenchmark>,
     kResizeBenchmark, UnattendedEnd::kAfterStart, true,
     Text<CBenchmark>, true, Json<CBenchmark>, nullptr},
    {kPageInfo, "INFO", 1, "info", KVX_TRANSLATE_NOOP("kvx", "信息"), ":/tabs/info.svg", Make<CInfo>, kResizeInfo,
     UnattendedEnd::kAtHandOver, false,
     Text<CInfo>, true, Json<CInfo>, nullptr},
    {kPageHealth, "HEALTH", 3, "health", KVX_TRANSLATE_NOOP("kvx", "健康"), ":/tabs/health.svg", Make<CHealth>, kResizeHealth,
     UnattendedEnd::kAtHandOver, false,
     Text<CHealth>, true, Json<CHealth>, Trouble<CHealth>},
    {kPageErrorScan, "ERRORSCAN", 2, "scan", KVX_TRANSLATE_NOOP("kvx", "错误扫描"), ":/tabs/errorscan.svg", Make<CErrorScan>,
     kResizeErrorScan, UnattendedEnd::kAfterStart, true,
     Text<CErrorScan>, true, Json<CErrorScan>, Trouble<CErrorScan>},
    {kPageFolderUsage, "FOLDERUSAGE", 4, "usage", KVX_TRANSLATE_NOOP("kvx", "文件夹占用率"), ":/tabs/folderusage.svg",
     Make<CFolderView>, kResizeFolderUsage, UnattendedEnd::kNever, false,
     Text<CFolderView>, true, Json<CFolderView>, nullptr},
    {kPageErase, "ERASE", 5, "erase", KVX_TRANSLATE_NOOP("kvx", "删除"), ":/tabs/erase.svg", Make<CDestroyer>, kResizeErase,
     UnattendedEnd::kNever, false,
     Text<CDestroyer>, true, Json<CDestroyer>, Trouble<CDestroyer>},
    {kPageFileBenchmark, "FILEBENCHMARK", 6, "filebench", KVX_TRANSLATE_NOOP("kvx", "文件基准"), ":/tabs/filebenchmark.svg",
     Make<CFileTest>, kResizeFileBenchmark, UnattendedEnd::kAfterStart, true,
     Text<CFileTest>, true, Json<CFileTest>, nullptr},
    {kPageDiskMonitor, "DISKMONITOR", 7, "monitor", KVX_TRANSLATE_NOOP("kvx", "磁盘监视器"), ":/tabs/diskmonitor.svg", Make<CMonitor>,
     kResizeDiskMonitor, UnattendedEnd::kNever, true,
     nullptr, false, Json<CMonitor>, nullptr},
    {kPageAam, "AAM", 8, "aam", "AAM", ":/tabs/aam.svg", Make<CTools>, 0, UnattendedEnd::kNever, false,
     Text<CTools>, false, Json<CTools>, nullptr},
    {kPageProfiles, "PROFILES", 9, "bench", KVX_TRANSLATE_NOOP("kvx", "队列深度"), ":/tabs/profiles.svg", Make<CProfiles>,
     kResizeProfiles, UnattendedEnd::kAfterStart, true,
     Text<CProfiles>, true, Json<CProfiles>, nullptr},
    {kPageHistory, "HISTORY", 10, "history", KVX_TRANSLATE_NOOP("kvx", "历史记录"), ":/tabs/history.svg", Make<CHistory>,
     kResizeHistory, UnattendedEnd::kAtHandOver, false,
     nullptr, false, HistoryReport, nullptr},
};
static_assert(std::size(kRows) == kPageCount);

// "/FUNCTION:" + keyword of every row, in switch order.
struct KeywordList {
  std::array<std::string, kPageCount> texts;
  std::array<PageKeyword, kPageCount> keywords;
  KeywordList() {
    for (const PageRow& row : kRows) {
      const auto at = static_cast<size_t>(row.switchOrder);
      texts[at] = std::string("/FUNCTION:") + row.keyword;
      keywords[at] = {texts[at], row.index};
    }
  }
};

const KeywordList& Keywords() {
  static const KeywordList list;
  return list;
}

constexpr bool InTabOrder() {
  for (size_t k = 0; k < std::size(kRows); ++k)
    if (kRows[k].index != static_cast<PageIndex>(k)) return false;
  return true;
}
static_assert(InTabOrder());

// Each switch order once, so every keyword has its place.
constexpr bool SwitchOrdersDistinct() {
  unsigned seen = 0;
  for (const PageRow& row : kRows) seen |= 1u << row.switchOrder;
  return seen == (1u << kPageCount) - 1;
}
static_assert(SwitchOrdersDistinct());

}  // namespace

std::span<const PageRow> PageTable() { return kRows; }

std::span<const PageKeyword> PageKeywords() { return Keywords().keywords; }

std::string_view FunctionSwitch(int32_t function) {
  for (const PageKeyword& k : PageKeywords())
    if (k.function == function) return k.keyword;
  return {};
}

uint32_t AllResizeBits() {
  uint32_t bits = 0;
  for (const PageRow& row : kRows) bits |= row.resizeBit;
  return bits;
}

LaunchOptions ParseProgramOptions(const std::string& commandLine) {
  return ParseLaunchOptions(commandLine, PageKeywords());
}

std::string SwitchesHelp() {
  // One option's text after its 20-column name, wrapped at 80 columns.
  const auto option = [](const char* name, const std::string& text) {
    std::string out = "  " + std::string(name);
    out.resize(20, ' ');
    size_t column = out.size();
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      const size_t width = end - at;
      if (column > 20 && column + 1 + width > 80) {
        out += "\n" + std::string(20, ' ');
        column = 20;
      } else if (column > 20) {
        out += ' ';
        ++column;
      }
      out.append(text, at, width);
      column += width;
      at = end + 1;
    }
    return out + "\n";
  };
  std::string pages, starts;
  for (const PageRow& row : kRows) {
    pages += (pages.empty() ? "" : ", ") + std::string(row.keyword);
    if (row.startSwitch) starts += (starts.empty() ? "" : ", ") + std::string(row.keyword);
  }
  return option("/DISK:N", "select disk N of the list (from 0)") +
         option("/FUNCTION:PAGE", "open a page: " + pages) +
         option("/START", "start the page's run (" + starts + ")");
}

}  // namespace kvx
