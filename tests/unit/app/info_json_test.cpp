#include "jobs/info_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace kvx {
namespace {

// Identity in base units, every feature by name in its three states, texts
// the drive did not give as null, and a volume's space only where it was read.
TEST(InfoJson, OfAHandMadeResult) {
  InfoResult r;
  r.model = "KVX 4K";
  r.serial = "S1";
  r.firmware = "F1";
  r.sectorCount = 976754646;
  r.logicalSectorBytes = 4096;
  r.capacityBytes = 976754646ull * 4096;
  r.standard = "ATA/ATAPI-7";
  r.currentMode = "UDMA 模式 5 (Ultra ATA/100)";
  r.features.fill(FeatureFlag::kUnknown);
  r.features[0] = FeatureFlag::kSupported;
  r.features[1] = FeatureFlag::kNotSupported;
  InfoVolume mounted;
  mounted.devicePath = "/dev/sdb1";
  mounted.partition = 1;
  mounted.mountPoint = "/srv";
  mounted.fileSystem = "ext4";
  mounted.serial = 0x1A2B3C4D;
  mounted.sizeBytes = 40 << 20;
  mounted.spaceKnown = true;
  mounted.totalBytes = 41000000;
  mounted.freeBytes = 123;
  InfoVolume unmounted;
  unmounted.devicePath = "/dev/sdb2";
  r.volumes = {mounted, unmounted};

  const QJsonObject j = JsonReport(r);
  EXPECT_EQ("KVX 4K", j["model"].toString());
  EXPECT_EQ(4000787030016, j["capacity_bytes"].toInteger());
  EXPECT_EQ(976754646, j["sector_count"].toInteger());
  EXPECT_EQ(4096, j["logical_sector_bytes"].toInt());
  EXPECT_TRUE(j["buffer_bytes"].isNull());
  EXPECT_EQ("ATA/ATAPI-7", j["standard"].toString());
  EXPECT_TRUE(j["supported_mode"].isNull());
  EXPECT_EQ(QString::fromUtf8("UDMA 模式 5 (Ultra ATA/100)"), j["current_mode"].toString());
  const QJsonObject features = j["features"].toObject();
  EXPECT_EQ(14, features.size());
  EXPECT_EQ("supported", features["smart"].toString());
  EXPECT_EQ("not_supported", features["lba48"].toString());
  EXPECT_EQ("unknown", features["native_command_queuing"].toString());
  const QJsonArray volumes = j["volumes"].toArray();
  ASSERT_EQ(2, volumes.size());
  EXPECT_EQ((QJsonObject{{"path", "/dev/sdb1"}, {"partition", 1}, {"mount_point", "/srv"},
                         {"file_system", "ext4"}, {"label", ""}, {"serial", 0x1A2B3C4D},
                         {"size_bytes", 40 << 20}, {"total_bytes", 41000000}, {"free_bytes", 123}}),
            volumes[0].toObject());
  EXPECT_TRUE(volumes[1]["mount_point"].isNull());
  EXPECT_TRUE(volumes[1]["serial"].isNull());
  EXPECT_TRUE(volumes[1]["total_bytes"].isNull());
  EXPECT_TRUE(volumes[1]["free_bytes"].isNull());
}

}  // namespace
}  // namespace kvx
