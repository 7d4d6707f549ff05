#include "jobs/benchmark_json.h"

#include <QJsonArray>

#include "jobs/benchmark_report.h"
#include "jobs/link_ceiling.h"
#include "jobs/report_json.h"

namespace kvx {

namespace {

QJsonValue Figure(bool known, double value) { return known ? QJsonValue(value) : QJsonValue(); }

QJsonObject TransferJson(const BenchmarkResult::Transfer& transfer, const BusLink& link) {
  QJsonArray samples;
  for (const RateSample& s : transfer.samples) {
    samples.append(QJsonObject{
        {"lba", JsonCount(s.lba)},
        {"position_percent", s.percent},
        {"rate_bytes_per_s", s.bytesPerSecond},
        {"served_by_cache", ServedByCache(s.bytesPerSecond, link)},
    });
  }
  const bool any = !transfer.samples.empty();
  return QJsonObject{
      {"completed", transfer.completed},
      {"samples", samples},
      {"minimum_bytes_per_s", Figure(any, transfer.minimumBytesPerSecond)},
      {"maximum_bytes_per_s", Figure(any, transfer.maximumBytesPerSecond)},
      {"average_bytes_per_s", Figure(transfer.completed, transfer.averageBytesPerSecond)},
  };
}

QJsonObject AccessJson(const BenchmarkResult::Access& access) {
  QJsonArray samples;
  for (const AccessSample& s : access.samples) {
    samples.append(QJsonObject{
        {"lba", JsonCount(s.lba)},
        {"distance_sectors", JsonCount(s.distanceSectors)},
        {"microseconds", s.microseconds},
    });
  }
  return QJsonObject{
      {"completed", access.completed},
      {"samples", samples},
      {"average_us", Figure(access.completed, access.averageMicroseconds)},
  };
}

}  // namespace

QJsonObject JsonReport(const BenchmarkResult& result) {
  return QJsonObject{
      {"model", JsonText(result.model)},
      {"mode", result.mode == kModeWrite ? "write" : "read"},
      {"block_bytes", JsonCount(uint64_t{static_cast<uint32_t>(result.blockSectors)} *
                                result.bytesPerSector)},
      {"block_sectors", result.blockSectors},
      {"sample_seconds", result.sampleSeconds},
      {"transfer", TransferJson(result.transfer, result.link)},
      {"access", AccessJson(result.access)},
      {"burst_bytes_per_s", Figure(result.burstCompleted, result.burstBytesPerSecond)},
      {"cpu_percent", Figure(result.transfer.completed && result.cpuReadings > 0, result.cpuPercent)},
      {"burst_served_by_cache", BurstServedByCache(result)},
      {"link_ceiling_bytes_per_s",
       result.link.ceilingBytesPerSecond > 0 ? QJsonValue(result.link.ceilingBytesPerSecond) : QJsonValue()},
  };
}

}  // namespace kvx
