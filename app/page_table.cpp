#include "app/page_table.h"

#include "pages/aam_page.h"
#include "pages/benchmark_page.h"
#include "pages/disk_monitor_page.h"
#include "pages/erase_page.h"
#include "pages/error_scan_page.h"
#include "pages/file_bench_page.h"
#include "pages/folder_usage_page.h"
#include "pages/health_page.h"
#include "pages/info_page.h"
#include "ui/disk_page.h"

namespace kvx {
namespace {

template <class Page>
CDiskPage* Make(ShellState& shell, uint32_t resizeBit) {
  return new Page(shell, resizeBit);
}

constexpr PageRow kRows[] = {
    {kPageBenchmark, "基准", ":/tabs/benchmark.svg", Make<CBenchmark>, kResizeBenchmark,
     UnattendedEnd::kAfterStart, true},
    {kPageInfo, "信息", ":/tabs/info.svg", Make<CInfo>, kResizeInfo,
     UnattendedEnd::kAtHandOver, false},
    {kPageHealth, "健康", ":/tabs/health.svg", Make<CHealth>, kResizeHealth,
     UnattendedEnd::kAtHandOver, false},
    {kPageErrorScan, "错误扫描", ":/tabs/errorscan.svg", Make<CErrorScan>, kResizeErrorScan,
     UnattendedEnd::kAfterStart, true},
    {kPageFolderUsage, "文件夹占用率", ":/tabs/folderusage.svg", Make<CFolderView>,
     kResizeFolderUsage, UnattendedEnd::kNever, false},
    {kPageErase, "删除", ":/tabs/erase.svg", Make<CDestroyer>, kResizeErase,
     UnattendedEnd::kNever, false},
    {kPageFileBenchmark, "文件基准", ":/tabs/filebenchmark.svg", Make<CFileTest>,
     kResizeFileBenchmark, UnattendedEnd::kAfterStart, true},
    {kPageDiskMonitor, "磁盘监视器", ":/tabs/diskmonitor.svg", Make<CMonitor>,
     kResizeDiskMonitor, UnattendedEnd::kNever, true},
    {kPageAam, "AAM", ":/tabs/aam.svg", Make<CTools>, 0, UnattendedEnd::kNever, false},
};
static_assert(std::size(kRows) == kPageCount);

}  // namespace

std::span<const PageRow> PageTable() { return kRows; }

}  // namespace kvx
