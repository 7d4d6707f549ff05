#include "disk/ata_identify.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

using test::FakeAtaDevice;
using test::FakeDisk;
using test::LoadHexDump;

// An IDENTIFY sector built word by word.
struct IdentifySector {
  std::array<uint8_t, 512> bytes{};
  IdentifySector& Word(int i, uint16_t v) {
    bytes[2 * i] = v & 0xFF;
    bytes[2 * i + 1] = v >> 8;
    return *this;
  }
  IdentifySector& Text(int firstWord, const std::string& text, int chars) {
    std::string padded = text;
    padded.resize(chars, ' ');
    for (int i = 0; i < chars; i += 2)
      Word(firstWord + i / 2, static_cast<uint16_t>((uint8_t(padded[i]) << 8) | uint8_t(padded[i + 1])));
    return *this;
  }
};

DriveRecord Apply(const IdentifySector& sector) {
  DriveRecord record;
  ApplyIdentifyData(record, sector.bytes.data());
  return record;
}

TEST(IdentifyStandard, VersionAndSataSuffix) {
  struct Case {
    uint16_t w80, w76;
    const char* text;
  } cases[] = {
      {0x01F0, 0x0000, "ATA/ATAPI-8"},
      {0x007E, 0x0000, "ATA/ATAPI-6"},
      {0x007E, 0x0006, "ATA/ATAPI-6 - SATA II"},
      {0x007E, 0x0002, "ATA/ATAPI-6 - SATA I"},
      {0x0000, 0x0006, " - SATA II"},  // the suffix stands even without a version
      {0xFFFF, 0x0000, ""},
      {0x0001, 0x0000, "ATA/ATAPI-0"},  // only bit 0: no version among bits 1-14
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, Apply(IdentifySector().Word(80, c.w80).Word(76, c.w76)).standardText);
  }
}

TEST(IdentifyModes, FirstWordWithModesDecides) {
  struct Case {
    uint16_t w88, w63, w62, w64;
    const char* supported;
    const char* current;
  } cases[] = {
      {0x203F, 0, 0, 0, "UDMA 模式 5 (Ultra ATA/100)", "UDMA 模式 5 (Ultra ATA/100)"},
      {0x007F, 0, 0, 0, "UDMA 模式 6 (Ultra ATA/133)", ""},
      {0x01FF, 0, 0, 0, "UDMA 模式 7 (Ultra ATA/167)", ""},  // selected mode 0 shows nothing
      {0x0001, 0, 0, 0, "UDMA 模式 0 (Ultra ATA/16)", ""},
      {0x0005, 0, 0, 0, "UDMA 模式 0 (Ultra ATA/16)", ""},   // bit 1 clear stops the count
      {0x0000, 0x0407, 0, 0, "Multiword DMA 模式 2", "Multiword DMA 模式 2"},
      {0x0000, 0, 0x0203, 0, "DMA 模式 1", "DMA 模式 1"},
      {0x0000, 0, 0, 0x0003, "PIO 模式 4", ""},
      {0x0000, 0, 0, 0x0001, "PIO 模式 3", ""},
      {0x0000, 0x0700, 0, 0, "", ""},  // a selection without supported modes is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.supported);
    const DriveRecord r =
        Apply(IdentifySector().Word(88, c.w88).Word(63, c.w63).Word(62, c.w62).Word(64, c.w64));
    EXPECT_EQ(c.supported, r.supportedModeText);
    EXPECT_EQ(c.current, r.currentModeText);
  }
}

TEST(IdentifyStrings, TrailingBlanksCutLeadingKept) {
  const DriveRecord r = Apply(IdentifySector()
                                  .Text(10, "    WD-123", 20)
                                  .Text(23, "1.0", 8)
                                  .Text(27, "KVX  DISK 2000", 40)
                                  .Word(21, 0x4000));
  EXPECT_EQ("    WD-123", r.serial);
  EXPECT_EQ("1.0", r.firmware);
  EXPECT_EQ("KVX  DISK 2000", r.model);
  EXPECT_EQ(8388608, r.bufferBytes);
}

TEST(IdentifyStrings, LongModelIsCutToThirtyOneCharacters) {
  const DriveRecord r = Apply(IdentifySector().Text(27, std::string(40, 'M'), 40));
  EXPECT_EQ(std::string(31, 'M'), r.model);
}

TEST(IdentifyFlags, EachFlagFollowsItsBit) {
  struct Case {
    int word, bit;
    FeatureFlag DriveRecord::*flag;
  } cases[] = {
      {82, 0, &DriveRecord::featSmart},     {83, 10, &DriveRecord::feat48BitLba},
      {82, 5, &DriveRecord::featWriteCache}, {82, 10, &DriveRecord::featHpa},
      {83, 11, &DriveRecord::featDco},       {83, 9, &DriveRecord::featAam},
      {82, 3, &DriveRecord::featPowerMgmt},  {83, 3, &DriveRecord::featApm},
      {83, 5, &DriveRecord::featPuis},       {82, 1, &DriveRecord::featSecurity},
      {82, 6, &DriveRecord::featLookAhead},  {83, 0, &DriveRecord::featMicrocode},
      {76, 8, &DriveRecord::featNcq},        {76, 9, &DriveRecord::featHipm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "word " << c.word << " bit " << c.bit);
    const DriveRecord on = Apply(IdentifySector().Word(c.word, uint16_t(1u << c.bit)));
    EXPECT_EQ(FeatureFlag::kSupported, on.*c.flag);
    EXPECT_EQ(FeatureFlag::kNotSupported, Apply(IdentifySector()).*c.flag);
    // No other flag reacts to this bit.
    int set = 0;
    for (const Case& other : cases) set += on.*other.flag == FeatureFlag::kSupported;
    EXPECT_EQ(1, set);
  }
}

// The emulated SATA drive of the VM rig: what it really answers.
std::shared_ptr<FakeDisk> GoldenSataDisk(FakeAtaDevice& ata, const std::string& tag) {
  const std::string dir = std::string(KVX_TEST_DATA) + "/drives/";
  ata.inquiry = LoadHexDump(dir + "inquiry-" + tag + ".hex");
  ata.readCap10 = LoadHexDump(dir + "readcap10-" + tag + ".hex");
  ata.identify = LoadHexDump(dir + "identify-" + tag + ".hex");
  auto disk = std::make_shared<FakeDisk>(1, 512, "/dev/sda");
  disk->scsiResponder = [&ata](ScsiRequest& r) { return ata.Answer(r); };
  return disk;
}

TEST(IdentifyDrive, GoldenQemuSataDrive) {
  FakeAtaDevice ata;
  DriveRecord r;
  r.handle = GoldenSataDisk(ata, "qemu-sata");
  ASSERT_EQ(512u, ata.identify.size());
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_EQ("QEMU HARDDISK", r.model);
  EXPECT_EQ("2.5+", r.firmware);
  EXPECT_EQ("QM00001", r.serial);
  EXPECT_EQ(131072u, r.sectorCount);
  EXPECT_EQ(512u, r.bytesPerSector);
  EXPECT_EQ(262144, r.bufferBytes);
  EXPECT_EQ("ATA/ATAPI-7", r.standardText);
  EXPECT_EQ("UDMA 模式 5 (Ultra ATA/100)", r.supportedModeText);
  EXPECT_EQ("UDMA 模式 5 (Ultra ATA/100)", r.currentModeText);
  EXPECT_EQ(0, r.ataDevice);
  constexpr FeatureFlag kYes = FeatureFlag::kSupported, kNo = FeatureFlag::kNotSupported;
  const FeatureFlag expected[] = {kYes, kYes, kYes, kNo, kNo, kNo, kNo,
                                  kNo,  kNo,  kNo,  kNo, kNo, kYes, kNo};
  const FeatureFlag got[] = {r.featSmart,    r.feat48BitLba, r.featWriteCache, r.featHpa,
                             r.featDco,      r.featAam,      r.featPowerMgmt,  r.featApm,
                             r.featPuis,     r.featSecurity, r.featLookAhead,  r.featMicrocode,
                             r.featNcq,      r.featHipm};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(expected[i], got[i]) << "flag " << i;
}

TEST(IdentifyDrive, GoldenCustomDriveUsesTheWholeIdentifyModel) {
  FakeAtaDevice ata;
  DriveRecord r;
  r.handle = GoldenSataDisk(ata, "qemu-sata-custom");
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_EQ("KVXTEST DISK 2000", r.model);
  EXPECT_EQ("KV01", r.firmware);
  EXPECT_EQ("KVX0000001", r.serial);
}

TEST(IdentifyDrive, InquiryKeepsVendorBlanksAndFallsBackForTheDevice) {
  FakeAtaDevice ata;
  ata.inquiry.assign(64, 0);
  std::memcpy(ata.inquiry.data() + 8, "KVX     USB STICK       ", 24);
  std::memcpy(ata.inquiry.data() + 32, "1.00", 4);
  ata.readCap10 = {0x00, 0x1D, 0xCD, 0x3F, 0x00, 0x00, 0x02, 0x00};
  auto disk = std::make_shared<FakeDisk>(1, 512);
  disk->scsiResponder = [&ata](ScsiRequest& r) { return ata.Answer(r); };
  DriveRecord r;
  r.handle = disk;
  ASSERT_TRUE(IdentifyDrive(r));  // no ATA behind it: listed from INQUIRY alone
  EXPECT_EQ("KVX     USB STICK", r.model);
  EXPECT_EQ("1.00", r.firmware);
  EXPECT_EQ(1953088u, r.sectorCount);
  EXPECT_EQ("", r.serial);
  EXPECT_EQ(FeatureFlag::kUnknown, r.featSmart);
  EXPECT_EQ("", r.standardText);
  // IDENTIFY was tried with both devices, in both pass-through forms
  // only where the 16-byte one was refused.
  int identifies = 0;
  for (const auto& c : ata.commands) identifies += (c.cdb[0] == 0x85);
  EXPECT_EQ(2, identifies);
}

TEST(IdentifyDrive, ReadCapacitySixteenForHugeDisks) {
  FakeAtaDevice ata;
  ata.inquiry.assign(64, ' ');
  ata.readCap10 = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00};
  ata.readCap16.assign(32, 0);
  // 3 TB: 5,860,533,168 sectors; last LBA 0x15D50A3AF.
  const uint64_t last = 5860533167ull;
  for (int i = 0; i < 8; ++i) ata.readCap16[i] = uint8_t(last >> (56 - 8 * i));
  ata.readCap16[10] = 0x02;
  auto disk = std::make_shared<FakeDisk>(1, 512);
  disk->scsiResponder = [&ata](ScsiRequest& r) { return ata.Answer(r); };
  DriveRecord r;
  r.handle = disk;
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_EQ(5860533168ull, r.sectorCount);
  EXPECT_EQ(512u, r.bytesPerSector);
  const auto& rc16 = ata.commands[2];
  ASSERT_EQ(0x9E, rc16.cdb[0]);
  EXPECT_EQ(16u, rc16.cdb.size());
  EXPECT_EQ(0x10, rc16.cdb[1]);
  EXPECT_EQ(32, rc16.cdb[13]);
}

// A capacity whose byte offsets do not fit in 63 bits (or that has no
// sectors, or sectors of no size) is no answer: a READ CAPACITY (16) like
// that leaves the ten-byte answer, a READ CAPACITY (10) like that leaves
// the drive unlisted, as when the command fails.
TEST(IdentifyDrive, CapacitiesBeyondSixtyThreeBitsAreNoAnswer) {
  struct Case {
    const char* what;
    uint32_t lastBlock10, blockLength10;
    bool sends16;
    uint64_t lastLba16;
    uint32_t blockLength16;
    bool listed;
    uint64_t sectors;
    uint32_t bytesPerSector;
  };
  constexpr uint64_t k2To32 = 1ull << 32;
  const Case cases[] = {
      {"just below 2^63 bytes", 0xFFFFFFFF, 512, true, (1ull << 54) - 2, 512, true,
       (1ull << 54) - 1, 512},
      {"2^63 bytes of 512", 0xFFFFFFFF, 512, true, (1ull << 54) - 1, 512, true, k2To32, 512},
      {"2^63 bytes of 4096", 0xFFFFFFFF, 512, true, (1ull << 51) - 1, 4096, true, k2To32, 512},
      {"last LBA all ones", 0xFFFFFFFF, 512, true, UINT64_MAX, 512, true, k2To32, 512},
      {"sixteen bytes, sectors of no size", 0xFFFFFFFF, 512, true, 5860533167ull, 0, true, k2To32,
       512},
      {"ten bytes, sectors of no size", 0x1000, 0, false, 0, 0, false, 0, 0},
      {"ten bytes beyond 2^63", 0xFFFFFFFE, 0xFFFFFFFF, false, 0, 0, false, 0, 0},
      // Sector sizes the transfer buffers cannot be sized by.
      {"ten bytes, sectors of 1 MiB", 0x1000, 1u << 20, false, 0, 0, false, 0, 0},
      {"ten bytes, sectors of 520 bytes", 0x1000, 520, false, 0, 0, false, 0, 0},
      {"sixteen bytes, sectors of 8 KiB", 0xFFFFFFFF, 512, true, 5860533167ull, 8192, true,
       k2To32, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAtaDevice ata;
    ata.inquiry.assign(64, ' ');
    ata.readCap10.assign(8, 0);
    for (int i = 0; i < 4; ++i) {
      ata.readCap10[i] = uint8_t(c.lastBlock10 >> (24 - 8 * i));
      ata.readCap10[4 + i] = uint8_t(c.blockLength10 >> (24 - 8 * i));
    }
    if (c.sends16) {
      ata.readCap16.assign(32, 0);
      for (int i = 0; i < 8; ++i) ata.readCap16[i] = uint8_t(c.lastLba16 >> (56 - 8 * i));
      for (int i = 0; i < 4; ++i) ata.readCap16[8 + i] = uint8_t(c.blockLength16 >> (24 - 8 * i));
    }
    auto disk = std::make_shared<FakeDisk>(1, 512);
    disk->scsiResponder = [&ata](ScsiRequest& r) { return ata.Answer(r); };
    DriveRecord r;
    r.handle = disk;
    EXPECT_EQ(c.listed, IdentifyDrive(r));
    if (!c.listed) continue;
    EXPECT_EQ(c.sectors, r.sectorCount);
    EXPECT_EQ(c.bytesPerSector, r.bytesPerSector);
  }
}

TEST(IdentifyDrive, SystemSizeBeyondSixtyThreeBitsIsNoAnswer) {
  struct Case {
    uint64_t sizeBytes;
    bool listed;
  } cases[] = {{(1ull << 63) - 512, true}, {1ull << 63, false}, {UINT64_MAX - 511, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeBytes);
    auto disk = std::make_shared<FakeDisk>(1, 512, "/dev/nvme0n1");
    disk->properties.sizeBytes = c.sizeBytes;
    DriveRecord r;
    r.handle = disk;
    EXPECT_EQ(c.listed, IdentifyDrive(r));
    if (c.listed) {
      EXPECT_EQ(c.sizeBytes / 512, r.sectorCount);
    }
  }
}

TEST(IdentifyDrive, DeviceOneAndTheTwelveByteForm) {
  FakeAtaDevice ata;
  DriveRecord r;
  r.handle = GoldenSataDisk(ata, "qemu-sata");
  ata.acceptsPassThrough16 = false;
  ata.answersDevice1Only = true;
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_EQ(1, r.ataDevice);
  EXPECT_EQ("QM00001", r.serial);
  const auto& last = ata.commands.back();
  ASSERT_EQ(0xA1, last.cdb[0]);
  EXPECT_EQ(0xB0, last.cdb[8]);
}

TEST(IdentifyDrive, WithoutScsiTheSystemIdentityIsUsed) {
  auto disk = std::make_shared<FakeDisk>(2048, 4096, "/dev/nvme0n1");
  disk->properties.product = "QEMU NVMe Ctrl";
  disk->properties.revision = "1.0";
  DriveRecord r;
  r.handle = disk;
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_EQ("QEMU NVMe Ctrl", r.model);
  EXPECT_EQ("1.0", r.firmware);
  EXPECT_EQ(2048u, r.sectorCount);
  EXPECT_EQ(4096u, r.bytesPerSector);
  EXPECT_EQ(FeatureFlag::kUnknown, r.featSmart);

  auto loop = std::make_shared<FakeDisk>(16, 512, "/dev/loop3");
  DriveRecord l;
  l.handle = loop;
  ASSERT_TRUE(IdentifyDrive(l));
  EXPECT_EQ("loop3", l.model);

  DriveRecord closed;
  EXPECT_FALSE(IdentifyDrive(closed));
}

}  // namespace
}  // namespace kvx
