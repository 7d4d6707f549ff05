#include "jobs/error_scan_report.h"

#include "jobs/benchmark_report.h"
#include "text/number_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

// The labels line up in GBK bytes as the report defines them: seven
// blanks and a full-width colon, none, three blanks and an ASCII colon.
constexpr const char* kPositionLabel = "扫描数据       ：";
constexpr const char* kDamagedLabel = "损坏的块：";
constexpr const char* kElapsedLabel = "已过去的时间   : ";
constexpr uint64_t kLegendMegabyteFrom = 10000;

}  // namespace

std::string ScanPositionText(uint64_t sector, uint32_t bytesPerSector) {
  return std::to_string(SectorMiB(sector, bytesPerSector)) + " MB";
}

std::string ScanSpeedText(int32_t kbps, bool quick) { return quick ? "n/a" : RateText(kbps); }

std::string DamagedShareText(int32_t damagedCount, int32_t blockCount) {
  if (blockCount <= 0) return "-";
  return FixedText(damagedCount * 100.0 / blockCount, 1) + " %";
}

std::string FailedReadText(uint64_t sector, uint32_t bytesPerSector) {
  return "错误在： " + std::to_string(SectorMiB(sector, bytesPerSector)) + " MB (LBA " +
         std::to_string(sector) + ")";
}

std::string BlockSizeCaption(uint64_t nominalSectors, uint32_t bytesPerSector) {
  const uint64_t kb =
      static_cast<uint64_t>(static_cast<unsigned __int128>(nominalSectors) * bytesPerSector / 1024);
  if (kb >= kLegendMegabyteFrom) return " = " + std::to_string(kb / 1024) + " MB";
  return " = " + std::to_string(kb) + " KB";
}

std::string ErrorScanRefusal(const DriveRecord* disk) {
  if (!disk) return "没有磁盘，无法扫描！";
  if (!disk->handle) return "磁盘无法打开，无法扫描！";
  if (disk->sectorCount == 0 || disk->bytesPerSector == 0) return "磁盘为空，无法扫描！";
  return {};
}

std::string ErrorScanReport(const std::string& model, const ErrorScanTexts& texts,
                            const std::vector<FailedReadRow>& rows) {
  std::string report = ReportTitle(model, "扫描错误");
  AppendReportLine(report, {kPositionLabel, texts.position});
  AppendReportLine(report, {kDamagedLabel, texts.damagedShare});
  AppendReportLine(report, {kElapsedLabel, texts.elapsed});
  for (const FailedReadRow& row : rows) AppendReportLine(report, {row.number, "  ", row.position});
  return report;
}

}  // namespace kvx
