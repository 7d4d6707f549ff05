#include "app/page_table.h"

#include "pages/benchmark_page.h"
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
    {kPageBenchmark, "基准", ":/tabs/benchmark.svg", Make<CBenchmark>, kResizeBenchmark, false},
    {kPageInfo, "信息", ":/tabs/info.svg", Make<CInfo>, kResizeInfo, true},
    {kPageHealth, "健康", ":/tabs/health.svg", Make<CHealth>, kResizeHealth, true},
    {kPageErrorScan, "错误扫描", ":/tabs/errorscan.svg", Make<CDiskPage>, kResizeErrorScan,
     false},
    {kPageFolderUsage, "文件夹占用率", ":/tabs/folderusage.svg", Make<CDiskPage>,
     kResizeFolderUsage, false},
    {kPageErase, "删除", ":/tabs/erase.svg", Make<CDiskPage>, kResizeErase, false},
    {kPageFileBenchmark, "文件基准", ":/tabs/filebenchmark.svg", Make<CDiskPage>,
     kResizeFileBenchmark, false},
    {kPageDiskMonitor, "磁盘监视器", ":/tabs/diskmonitor.svg", Make<CDiskPage>,
     kResizeDiskMonitor, false},
    {kPageAam, "AAM", ":/tabs/aam.svg", Make<CDiskPage>, 0, false},
};
static_assert(std::size(kRows) == kPageCount);

}  // namespace

std::span<const PageRow> PageTable() { return kRows; }

}  // namespace kvx
