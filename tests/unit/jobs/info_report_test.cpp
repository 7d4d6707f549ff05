#include "jobs/info_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "disk/ata_identify.h"

namespace kvx {
namespace {

TEST(InfoTexts, BufferTakesTheLargestUnitThatDividesIt) {
  const struct {
    int32_t bytes;
    const char* text;
  } cases[] = {
      {0, "n/a"},          {8388608, "8 MB"},    {524288, "512 KB"}, {1536, "1536 字节"},
      {1024, "1 KB"},      {1048576, "1 MB"},    {3145728, "3 MB"},  {1048577, "1048577 字节"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, BufferText(c.bytes)) << c.bytes;
}

// The reader's wording of the few sources the values are composed of.
std::string EnglishWording(const char* source) {
  static const std::map<std::string, std::string> kEnglish = {
      {"UDMA 模式", "UDMA mode"}, {"PIO 模式", "PIO mode"}, {"字节", "bytes"}};
  const auto found = kEnglish.find(source);
  return found == kEnglish.end() ? source : found->second;
}

TEST(InfoTexts, ModesAndBufferComposedInTheReadersWordingFromTheNumbers) {
  InfoResult ata;
  ata.bufferBytes = 1536;
  ata.supportedTransfer = {TransferModeKind::kUltraDma, 5};
  ata.supportedMode = TransferModeText(ata.supportedTransfer);
  ata.currentTransfer = {TransferModeKind::kPio, 4};
  ata.currentMode = TransferModeText(ata.currentTransfer);
  InfoResult nvme;  // a link text, the same in every language
  nvme.supportedMode = "PCIe 4.0 x4";
  nvme.currentMode = "PCIe 3.0 x2";
  const struct {
    const char* name;
    const InfoResult& result;
    Wording tr;
    const char* supported;
    const char* current;
    const char* buffer;
  } cases[] = {
      {"ATA, source", ata, SourceWording, "UDMA 模式 5 (Ultra ATA/100)", "PIO 模式 4", "1536 字节"},
      {"ATA, English", ata, EnglishWording, "UDMA mode 5 (Ultra ATA/100)", "PIO mode 4", "1536 bytes"},
      {"NVMe, English", nvme, EnglishWording, "PCIe 4.0 x4", "PCIe 3.0 x2", "n/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const InfoTexts texts = InfoTextsOf(c.result, c.tr);
    EXPECT_EQ(c.supported, texts.supported);
    EXPECT_EQ(c.current, texts.current);
    EXPECT_EQ(c.buffer, texts.buffer);
  }
}

TEST(InfoTexts, CapacityInMegabytesUpToOneGibibyteThenGigabytes) {
  const struct {
    uint64_t sectors;
    uint32_t sectorSize;
    const char* text;
  } cases[] = {
      {0, 512, "0 MB (~0.0 MB)"},
      {131072, 512, "64 MB (~67.1 MB)"},
      {2097152, 512, "1024 MB (~1073.7 MB)"},
      {2097153, 512, "1.0 GB (~1.1 GB)"},
      {312581808, 512, "149.1 GB (~160.0 GB)"},
      {5860533168ull, 512, "2794.5 GB (~3000.6 GB)"},  // beyond 32 bits
      {65536, 4096, "256 MB (~268.4 MB)"},
      {262144, 4096, "1024 MB (~1073.7 MB)"},
      {262145, 4096, "1.0 GB (~1.1 GB)"},
      {976754646, 4096, "3726.0 GB (~4000.8 GB)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, CapacityText(c.sectors, c.sectorSize)) << c.sectors << " x " << c.sectorSize;
}

TEST(InfoTexts, VolumeRows) {
  auto volume = [](std::string label, std::string mountPoint, int64_t sizeMiB, uint32_t serial) {
    VolumeEntry v;
    v.label = std::move(label);
    v.mountPoint = std::move(mountPoint);
    v.sizeMiB = sizeMiB;
    v.serialNumber = serial;
    v.fileSystem = "ext4";
    return v;
  };
  const VolumeSpace quarterFree{100, 25};
  const struct {
    const char* what;
    VolumeEntry volume;
    std::optional<VolumeSpace> space;
    VolumeRowTexts row;
  } cases[] = {
      {"mounted without a label", volume("", "/mnt/c", 98, 0), quarterFree,
       {"(/mnt/c)", "100 MB", "25 MB", "75%", "ext4", ""}},
      {"one-character label", volume("A", "/mnt/a", 98, 0), quarterFree,
       {"A(/mnt/a)", "100 MB", "25 MB", "75%", "ext4", ""}},
      {"longer label", volume("KVXDATA", "/media/kvx data", 98, 0x1A2B3C4D), quarterFree,
       {"KVXDATA (/media/kvx data)", "100 MB", "25 MB", "75%", "ext4", "1A2B-3C4D"}},
      {"not mounted: the name alone", volume("KVXFAT", "", 16, 0x0000ABCD), std::nullopt,
       {"KVXFAT ", "16 MB", "", "", "ext4", "0000-ABCD"}},
      {"free space unreadable", volume("中文", "/mnt/x", 24, 0), std::nullopt,
       {"中文 (/mnt/x)", "24 MB", "", "", "ext4", ""}},
      {"no size, no label", volume("", "", 0, 0), std::nullopt, {"", "", "", "", "ext4", ""}},
      {"share rounds", volume("", "/m", 1, 0), VolumeSpace{3, 1}, {"(/m)", "3 MB", "1 MB", "67%", "ext4", ""}},
      // Under one whole MiB there is nothing to divide by.
      {"tiny filesystem", volume("", "/m", 0, 0), VolumeSpace{0, 0}, {"(/m)", "0 MB", "0 MB", "n/a", "ext4", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.row, BuildVolumeRow(c.volume, c.space));
  }
}

DriveRecord IdentifiedDrive() {
  DriveRecord r;
  r.model = "KVXTEST DISK 2000";
  r.firmware = "KV01";
  r.serial = "KVX0000001";
  r.sectorCount = 312581808;
  r.bytesPerSector = 512;
  r.bufferBytes = 8388608;
  r.standardText = "ATA/ATAPI-7";
  r.supportedModeText = "UDMA 模式 5 (Ultra ATA/100)";
  r.currentModeText = "UDMA 模式 5 (Ultra ATA/100)";
  r.featSmart = FeatureFlag::kSupported;
  r.feat48BitLba = FeatureFlag::kSupported;
  r.featWriteCache = FeatureFlag::kSupported;
  r.featHpa = FeatureFlag::kNotSupported;
  r.featNcq = FeatureFlag::kSupported;
  r.featHipm = FeatureFlag::kUnknown;  // reads "no"
  return r;
}

TEST(InfoReport, ByteExactWithAVolumeBlock) {
  DriveRecord r = IdentifiedDrive();
  VolumeEntry v;
  v.label = "KVXDATA";
  v.mountPoint = "/mnt/d";
  v.fileSystem = "ext4";
  v.serialNumber = 0x1A2B3C4D;
  const std::string report =
      InfoReport(r, BuildInfoTexts(r), {BuildVolumeRow(v, VolumeSpace{100, 25})});
  EXPECT_EQ(
      "Korvex Pro: KVXTEST DISK 2000 Information\r\n"
      "\r\n"
      "Firmware version : KV01\r\n"
      "Serial number    : KVX0000001\r\n"
      "Capacity         : 149.1 GB (~160.0 GB)\r\n"
      "Buffer size      : 8 MB\r\n"
      "Standard         : ATA/ATAPI-7\r\n"
      "Supported mode   : UDMA 模式 5 (Ultra ATA/100)\r\n"
      "Current mode     : UDMA 模式 5 (Ultra ATA/100)\r\n"
      "\r\n"
      "S.M.A.R.T                    : yes\r\n"
      "48-bit Address               : yes\r\n"
      "Read Look-Ahead              : no\r\n"
      "Write Cache                  : yes\r\n"
      "Host Protected Area          : no\r\n"
      "Device Configuration Overlay : no\r\n"
      "Firmware Upgradable          : no\r\n"
      "Automatic Acoustic Management: no\r\n"
      "Power Management             : no\r\n"
      "Advanced Power Management    : no\r\n"
      "Interface Power Management   : no\r\n"
      "Power-up in Standby          : no\r\n"
      "Security Mode                : no\r\n"
      "Native Command Queuing (NCQ) : yes\r\n"
      "\r\n"
      "卷标          : KVXDATA (/mnt/d)\r\n"
      "容量          : 100 MB\r\n"
      "剩余          : 25 MB\r\n"
      "占用          : 75%\r\n"
      "文件系统      : ext4\r\n"
      "序列号        : 1A2B-3C4D\r\n"
      "\r\n",
      report);
}

TEST(InfoReport, LabelsLineUpTheValues) {
  const std::string report = InfoReport(IdentifiedDrive(), {}, {});
  size_t lines = 0;
  for (size_t at = report.find("\r\n") + 2; at < report.size(); at = report.find("\r\n", at) + 2) {
    const size_t colon = report.find(": ", at);
    if (colon == std::string::npos || colon > report.find("\r\n", at)) continue;
    ++lines;
    const size_t label = colon + 2 - at;
    EXPECT_TRUE(label == 19 || label == 31) << report.substr(at, label);
  }
  EXPECT_EQ(7u + 14u, lines);
}

TEST(InfoReport, DiskWithoutAtaIdentityOrVolumes) {
  DriveRecord r;  // a loop device or a USB bridge: a name and a size, nothing else
  r.model = "loop0";
  r.sectorCount = 131072;
  const InfoTexts texts = BuildInfoTexts(r);
  EXPECT_EQ("", texts.serial);
  EXPECT_EQ("n/a", texts.buffer);
  EXPECT_EQ("", texts.supported);
  EXPECT_EQ("", texts.current);
  const std::string report = InfoReport(r, texts, {});
  EXPECT_NE(std::string::npos, report.find("Serial number    : \r\n"));
  EXPECT_NE(std::string::npos, report.find("Buffer size      : n/a\r\n"));
  EXPECT_EQ(std::string::npos, report.find("yes"));
  // The report ends after the features and one empty line.
  const std::string end = "Native Command Queuing (NCQ) : no\r\n\r\n";
  ASSERT_GE(report.size(), end.size());
  EXPECT_EQ(end, report.substr(report.size() - end.size()));
}

TEST(InfoReport, CellsAreCutToNinetyNineBytesOnWholeCharacters) {
  VolumeRowTexts row;
  row[0] = std::string(96, 'x') + "中文";  // the second character would end at byte 100
  const std::string report = InfoReport(DriveRecord{}, {}, {row});
  EXPECT_NE(std::string::npos, report.find("卷标          : " + std::string(96, 'x') + "中\r\n"));
}

}  // namespace
}  // namespace kvx
