#include "jobs/error_scan_report.h"

#include "jobs/benchmark_report.h"
#include "text/fill_text.h"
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

std::string ScanSpeedText(int32_t kbps, bool quick, Wording wording) {
  return quick ? "n/a" : RateText(kbps, wording);
}

std::string DamagedShareText(int32_t damagedCount, int32_t blockCount) {
  if (blockCount <= 0) return "-";
  return FixedText(damagedCount * 100.0 / blockCount, 1) + " %";
}

std::string FailedReadText(uint64_t sector, uint32_t bytesPerSector, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "错误在： %1 MB (LBA %2)")),
              {std::to_string(SectorMiB(sector, bytesPerSector)), std::to_string(sector)});
}

std::string BlockSizeCaption(uint64_t nominalSectors, uint32_t bytesPerSector) {
  const uint64_t kb =
      static_cast<uint64_t>(static_cast<unsigned __int128>(nominalSectors) * bytesPerSector / 1024);
  if (kb >= kLegendMegabyteFrom) return " = " + std::to_string(kb / 1024) + " MB";
  return " = " + std::to_string(kb) + " KB";
}

std::string ErrorScanRefusal(const DriveRecord* disk, Wording wording) {
  if (!disk) return wording(KVX_TRANSLATE_NOOP("kvx", "没有磁盘，无法扫描！"));
  if (!disk->handle) return wording(KVX_TRANSLATE_NOOP("kvx", "磁盘无法打开，无法扫描！"));
  if (disk->sectorCount == 0 || disk->bytesPerSector == 0)
    return wording(KVX_TRANSLATE_NOOP("kvx", "磁盘为空，无法扫描！"));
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

ErrorScanTexts ScanTexts(const ScanResult& result, Wording wording) {
  ErrorScanTexts texts;
  if (result.blocksDone <= 0 || result.blocksDone > result.blocksTotal()) return texts;
  const ScanBlock& last = result.blocks[static_cast<size_t>(result.blocksDone - 1)];
  const double bytes = static_cast<double>(last.sectorsRead) * result.sectorBytes;
  texts.position = ScanPositionText(result.position, result.sectorBytes);
  texts.speed = ScanSpeedText(RateKBps(bytes, last.readUs / 1e6), result.quick, wording);
  texts.elapsed = ElapsedText(result.elapsedUs / 1000000);
  texts.damagedShare = DamagedShareText(result.blocksDamaged, result.blocksTotal());
  return texts;
}

FailedReadRow FailedReadRowAt(const ScanResult& result, size_t k, Wording wording) {
  return {std::to_string(k + 1), FailedReadText(result.failedReads[k], result.sectorBytes, wording)};
}

std::vector<FailedReadRow> FailedReadRows(const ScanResult& result) {
  std::vector<FailedReadRow> rows;
  rows.reserve(result.failedReads.size());
  for (size_t k = 0; k < result.failedReads.size(); ++k) rows.push_back(FailedReadRowAt(result, k));
  return rows;
}

std::string TextReport(const ScanResult& result) {
  return ErrorScanReport(result.model, ScanTexts(result), FailedReadRows(result));
}

}  // namespace kvx
