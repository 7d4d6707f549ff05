// The error scan's JSON result for results made by hand: every count an
// exact integer (LBAs beyond 32 bits too), times at full precision.
#include "jobs/error_scan_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace kvx {
namespace {

TEST(ErrorScanJson, EveryBlockAndFailedReadInBaseUnits) {
  constexpr uint64_t kFar = (uint64_t{1} << 34) + 7;  // an LBA of an 8 TiB disk
  ScanResult r;
  r.sectorBytes = 4096;
  r.quick = true;
  r.blocks = {{0, 300, ScanBlockState::kGood, 1234.5, 256},
              {kFar, 301, ScanBlockState::kDamaged, 0.25, 128},
              {kFar + 301, 302, ScanBlockState::kPending, 0, 0}};
  r.blocksDone = 2;
  r.blocksDamaged = 1;
  r.failedReads = {kFar + 128};
  r.position = kFar + 128;
  r.bytesRead = uint64_t{384} * 4096;
  r.elapsedUs = 5'000'000'123;

  const QJsonObject json = JsonReport(r);
  EXPECT_TRUE(json["quick"].toBool());
  EXPECT_EQ(4096, json["sector_bytes"].toInteger());
  EXPECT_EQ(3, json["blocks_total"].toInteger());
  EXPECT_EQ(2, json["blocks_done"].toInteger());
  EXPECT_EQ(1, json["blocks_damaged"].toInteger());
  EXPECT_DOUBLE_EQ(1.0 / 3, json["damaged_share"].toDouble());
  EXPECT_EQ(384 * 4096, json["bytes_read"].toInteger());
  EXPECT_EQ(5'000'000'123, json["elapsed_us"].toInteger());
  EXPECT_EQ(static_cast<qint64>(kFar + 128), json["position"].toInteger());

  const QJsonArray failed = json["failed_reads"].toArray();
  ASSERT_EQ(1, failed.size());
  EXPECT_EQ(static_cast<qint64>(kFar + 128), failed[0]["lba"].toInteger());

  struct Want {
    qint64 lba, sectors;
    const char* state;
    double readUs;
    qint64 sectorsRead;
  };
  const Want want[] = {{0, 300, "good", 1234.5, 256},
                       {static_cast<qint64>(kFar), 301, "damaged", 0.25, 128},
                       {static_cast<qint64>(kFar + 301), 302, "pending", 0, 0}};
  const QJsonArray blocks = json["blocks"].toArray();
  ASSERT_EQ(3, blocks.size());
  for (qsizetype k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE(k);
    const QJsonObject b = blocks[k].toObject();
    EXPECT_EQ(want[k].lba, b["lba"].toInteger());
    EXPECT_EQ(want[k].sectors, b["sectors"].toInteger());
    EXPECT_EQ(QString::fromLatin1(want[k].state), b["state"].toString());
    EXPECT_DOUBLE_EQ(want[k].readUs, b["read_us"].toDouble());
    EXPECT_EQ(want[k].sectorsRead, b["sectors_read"].toInteger());
  }
}

TEST(ErrorScanJson, ANewScanHasNoBlocksDoneAndNoShare) {
  const QJsonObject json = JsonReport(ScanResult{});
  EXPECT_EQ(0, json["blocks_total"].toInteger());
  EXPECT_EQ(0.0, json["damaged_share"].toDouble());
  EXPECT_TRUE(json["failed_reads"].toArray().isEmpty());
  EXPECT_TRUE(json["blocks"].toArray().isEmpty());
}

}  // namespace
}  // namespace kvx
