#include "jobs/benchmark_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <string>
#include <vector>

#include "jobs/benchmark_report.h"

namespace kvx {
namespace {

BenchmarkResult TwoSamples() {
  BenchmarkResult r;
  r.model = "KVX DISK";
  r.sectorCount = 1ull << 33;  // 4 TiB of 512-byte sectors: LBAs past 32 bits
  r.bytesPerSector = 512;
  r.blockSectors = 128;
  r.sampleSeconds = 0.5;
  r.transfer.samples = {{1, 1.0 / (1ull << 33) * 100, 1.5e8}, {1ull << 32, 50, 2.25e8}};
  r.transfer.minimumBytesPerSecond = 1.5e8;
  r.transfer.maximumBytesPerSecond = 2.25e8;
  r.access.samples = {{3ull << 31, 3ull << 31, 8123.25}};
  return r;
}

// Every sample and figure in base units, integers where they count; a
// figure whose phase did not complete is null.
TEST(BenchmarkJson, SamplesAndFiguresInBaseUnits) {
  BenchmarkResult running = TwoSamples();
  BenchmarkResult completed = TwoSamples();
  completed.mode = kModeWrite;
  completed.transfer.completed = true;
  completed.transfer.averageBytesPerSecond = 1.875e8;
  completed.access.completed = true;
  completed.access.averageMicroseconds = 8123.25;
  completed.burstCompleted = true;
  completed.burstBytesPerSecond = 3.1e9;
  completed.cpuReadings = 3;
  completed.cpuPercent = 12.0 / 3;
  BenchmarkResult noCpu = completed;
  noCpu.cpuReadings = 0;

  const struct {
    const char* what;
    const BenchmarkResult& result;
    const char* mode;
    QJsonValue average, accessAverage, burst, cpu;
  } cases[] = {
      {"during the transfer rate", running, "read", QJsonValue(), QJsonValue(), QJsonValue(),
       QJsonValue()},
      {"completed", completed, "write", 1.875e8, 8123.25, 3.1e9, 4.0},
      {"no CPU reading", noCpu, "write", 1.875e8, 8123.25, 3.1e9, QJsonValue()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QJsonObject json = JsonReport(c.result);
    EXPECT_EQ("KVX DISK", json["model"].toString());
    EXPECT_EQ(c.mode, json["mode"].toString());
    EXPECT_EQ(65536, json["block_bytes"].toInteger());
    EXPECT_EQ(128, json["block_sectors"].toInteger());
    EXPECT_EQ(0.5, json["sample_seconds"].toDouble());

    const QJsonObject transfer = json["transfer"].toObject();
    const QJsonArray rates = transfer["samples"].toArray();
    ASSERT_EQ(2, rates.size());
    EXPECT_EQ(qint64{1} << 32, rates[1]["lba"].toInteger());
    EXPECT_EQ(50.0, rates[1]["position_percent"].toDouble());
    EXPECT_EQ(2.25e8, rates[1]["rate_bytes_per_s"].toDouble());
    EXPECT_EQ(1.5e8, transfer["minimum_bytes_per_s"].toDouble());
    EXPECT_EQ(2.25e8, transfer["maximum_bytes_per_s"].toDouble());
    EXPECT_EQ(c.average, transfer["average_bytes_per_s"]);
    EXPECT_EQ(c.result.transfer.completed, transfer["completed"].toBool());

    const QJsonObject access = json["access"].toObject();
    const QJsonArray accesses = access["samples"].toArray();
    ASSERT_EQ(1, accesses.size());
    EXPECT_EQ(qint64{3} << 31, accesses[0]["distance_sectors"].toInteger());
    EXPECT_EQ(8123.25, accesses[0]["microseconds"].toDouble());
    EXPECT_EQ(c.accessAverage, access["average_us"]);
    EXPECT_EQ(c.burst, json["burst_bytes_per_s"]);
    EXPECT_EQ(c.cpu, json["cpu_percent"]);
  }
}

TEST(BenchmarkJson, NothingMeasuredHasEmptySamplesAndNullFigures) {
  const QJsonObject json = JsonReport(BenchmarkResult{});
  EXPECT_TRUE(json["transfer"]["samples"].toArray().isEmpty());
  EXPECT_TRUE(json["transfer"]["minimum_bytes_per_s"].isNull());
  EXPECT_TRUE(json["access"]["samples"].toArray().isEmpty());
  EXPECT_TRUE(json["access"]["average_us"].isNull());
}

// Rates above the disk link's ceiling are marked as a cache's, in the JSON
// and after the report's defined lines; without a known ceiling none is.
TEST(BenchmarkJson, RatesAboveTheLinkAreMarkedAsCached) {
  BenchmarkResult r = TwoSamples();
  r.burstCompleted = true;
  r.burstBytesPerSecond = 3.1e9;
  const struct {
    const char* what;
    double ceiling;
    std::vector<bool> samples;
    bool burst;
    const char* reportLine;  // empty: none
  } cases[] = {
      {"SATA 1.5 Gbps", 150e6, {false, true}, true, "来自缓存              ：传输速率 1/2，突发传输速率"},
      {"PCIe 3.0 x4", 3.938e9, {false, false}, false, ""},
      {"USB 3.0", 500e6, {false, false}, true, "来自缓存              ：突发传输速率"},
      {"no known ceiling", 0, {false, false}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    r.link.kind = c.ceiling > 0 ? BusKind::kSata : BusKind::kVirtual;
    r.link.ceilingBytesPerSecond = c.ceiling;
    const QJsonObject json = JsonReport(r);
    const QJsonArray samples = json["transfer"].toObject()["samples"].toArray();
    ASSERT_EQ(2, samples.size());
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(c.samples[k], samples[k].toObject()["served_by_cache"].toBool()) << k;
    EXPECT_EQ(c.burst, json["burst_served_by_cache"].toBool());
    EXPECT_EQ(c.ceiling > 0, json["link_ceiling_bytes_per_s"].isDouble());
    const std::string report = TextReport(r);
    const std::string defined = BenchmarkReport(r.model, r.mode, BenchmarkTextsOf(r));
    ASSERT_EQ(0u, report.rfind(defined, 0));
    if (*c.reportLine) {
      EXPECT_NE(std::string::npos, report.find(std::string(c.reportLine) + "\r\n", defined.size()));
      EXPECT_NE(std::string::npos, report.find("链路上限", defined.size()));
    } else {
      EXPECT_EQ(defined, report);
    }
  }
}

}  // namespace
}  // namespace kvx
