// The JSON results of the Disk Monitor and the AAM tab from hand-made
// results: base units at full precision, nulls for what a run did not do.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "jobs/aam_json.h"
#include "jobs/monitor_json.h"

namespace kvx {
namespace {

TEST(MonitorJson, SamplesInBytesWithTheirCounters) {
  MonitorResult result;
  result.names = {"sda", "nvme0n1"};
  result.allDisks = true;
  result.baselineNs = 7000000000;
  result.intervalNs = 500000000;
  MonitorSample sample;
  sample.timeNs = 7500000001;
  sample.intervalNs = 500000001;
  // Beyond 32 bits, to see no narrowing.
  const DiskCounters counters{5, 10000000000ULL, 7, 3};
  const DiskCounters delta{2, 6000000000ULL, 1, 2};
  sample.disks = {{"sda", counters, delta, {3071999993856, 1024, 4, 2}}};
  sample.delta = delta;
  sample.total = sample.disks[0].rates;
  AddSample(result, sample);
  const QJsonObject json = JsonReport(result);
  EXPECT_TRUE(json["all_disks"].toBool());
  EXPECT_EQ(QJsonArray({"sda", "nvme0n1"}), json["disks"].toArray());
  EXPECT_EQ(500000000, json["interval_ns"].toInteger());
  EXPECT_EQ(3071999993856, json["read_peak_bytes_per_s"].toInteger());
  const QJsonObject s = json["samples"].toArray()[0].toObject();
  EXPECT_EQ(500000001, s["elapsed_ns"].toInteger());
  EXPECT_EQ(500000001, s["interval_ns"].toInteger());
  EXPECT_EQ(3072000000000, s["read_bytes"].toInteger());
  EXPECT_EQ(1024, s["write_bytes"].toInteger());
  EXPECT_EQ(2, s["reads"].toInteger());
  EXPECT_EQ(3071999993856, s["read_bytes_per_s"].toInteger());
  EXPECT_EQ(2, s["writes_per_s"].toInteger());
  const QJsonObject disk = s["disks"].toArray()[0].toObject();
  EXPECT_EQ("sda", disk["name"].toString());
  EXPECT_EQ(3072000000000, disk["read_bytes"].toInteger());
  EXPECT_EQ(10000000000, disk["counters"]["sectors_read"].toInteger());
  EXPECT_EQ(3, disk["counters"]["sectors_written"].toInteger());
}

TEST(AamJson, WhatEachRunLeaves) {
  const QJsonObject empty = JsonReport(AamResult{});
  EXPECT_FALSE(empty["supported"].toBool());
  for (const char* key : {"current_level", "recommended_level", "level_set", "test", "sweep"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(empty.contains(key));
    EXPECT_TRUE(empty[key].isNull());
  }

  AamResult full;
  full.supported = full.enabled = full.levelsRead = true;
  full.currentLevel = 200;
  full.recommendedLevel = 128;
  full.levelSet = 200;
  full.levelTaken = true;
  full.test = {{5000000000, 5000000000, 1000.25}, {7, 4999999993, 3000.5}};
  full.sweep = {{128, 17250.125}, {136, 9000.0}};
  full.originalLevel = 200;
  full.restoreTaken = true;
  full.refusedLevel = 144;
  const QJsonObject json = JsonReport(full);
  EXPECT_EQ(200, json["current_level"].toInt());
  EXPECT_EQ(128, json["recommended_level"].toInt());
  EXPECT_EQ(200, json["level_set"]["level"].toInt());
  EXPECT_TRUE(json["level_set"]["taken"].toBool());
  EXPECT_DOUBLE_EQ(2000.375, json["test"]["average_access_us"].toDouble());
  const QJsonArray reads = json["test"]["reads"].toArray();
  ASSERT_EQ(2, reads.size());
  EXPECT_EQ(5000000000, reads[0]["lba"].toInteger());
  EXPECT_EQ(4999999993, reads[1]["distance_sectors"].toInteger());
  EXPECT_DOUBLE_EQ(3000.5, reads[1]["access_us"].toDouble());
  const QJsonObject sweep = json["sweep"].toObject();
  EXPECT_DOUBLE_EQ(17250.125, sweep["levels"][0]["average_access_us"].toDouble());
  EXPECT_EQ(136, sweep["levels"][1]["level"].toInt());
  EXPECT_EQ(200, sweep["original_level"].toInt());
  EXPECT_TRUE(sweep["restored"].toBool());
  EXPECT_EQ(144, sweep["refused_level"].toInt());
  full.refusedLevel = 0;
  const QJsonObject unrefused = JsonReport(full);
  EXPECT_TRUE(unrefused["sweep"]["refused_level"].isNull());
}

}  // namespace
}  // namespace kvx
