#include "disk/nvme_identify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk/ata_identify.h"
#include "disk/disk_enumeration.h"
#include "tests/fakes/fake_nvme_device.h"
#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using test::FakeNvmeDisk;
using test::RecordedQemuNvme;

const std::string kDrives = std::string(KVX_TEST_DATA) + "/drives";

// Byte offsets of the Identify Controller data structure's fields.
constexpr size_t kSn = 4, kMn = 24, kFr = 64, kVer = 80, kOacs = 256, kFrmw = 260, kNpss = 263,
                 kVwc = 525;

std::vector<uint8_t> Controller(uint16_t oacs, uint8_t frmw, uint8_t npss, uint8_t vwc) {
  std::vector<uint8_t> id(4096, 0);
  std::memset(&id[kSn], ' ', 20);
  std::memset(&id[kMn], ' ', 40);
  std::memset(&id[kFr], ' ', 8);
  id[kOacs] = oacs & 0xFF;
  id[kOacs + 1] = oacs >> 8;
  id[kFrmw] = frmw;
  id[kNpss] = npss;
  id[kVwc] = vwc;
  return id;
}

TEST(NvmeIdentify, RecordedQemuDrive) {
  auto disk = RecordedQemuNvme(kDrives);
  DriveRecord r;
  r.handle = disk;
  ASSERT_TRUE(IdentifyDrive(r));
  EXPECT_TRUE(r.nvme);
  EXPECT_EQ("QEMU NVMe Ctrl", r.model);
  EXPECT_EQ("KVXVMNVME0", r.serial);
  EXPECT_EQ("7.2.22", r.firmware);
  EXPECT_EQ(131072u, r.sectorCount);
  EXPECT_EQ(512u, r.bytesPerSector);
  EXPECT_EQ("NVMe 1.4", r.standardText);
  EXPECT_EQ(0, r.bufferBytes);
  // smartctl in the VM: OACS 0x010a (Format NS_Mngmt Drbl_Bf_Cfg), FRMW 0x03
  // (1 slot, slot 1 read-only), one power state; nvme-cli: vwc 0x7.
  struct Case {
    FeatureFlag DriveRecord::*flag;
    FeatureFlag want;
  } cases[] = {
      {&DriveRecord::featSmart, FeatureFlag::kSupported},
      {&DriveRecord::featWriteCache, FeatureFlag::kSupported},
      {&DriveRecord::featSecurity, FeatureFlag::kNotSupported},
      {&DriveRecord::featMicrocode, FeatureFlag::kNotSupported},
      {&DriveRecord::featPowerMgmt, FeatureFlag::kNotSupported},
      {&DriveRecord::feat48BitLba, FeatureFlag::kNotSupported},
      {&DriveRecord::featHpa, FeatureFlag::kNotSupported},
      {&DriveRecord::featDco, FeatureFlag::kNotSupported},
      {&DriveRecord::featAam, FeatureFlag::kNotSupported},
      {&DriveRecord::featApm, FeatureFlag::kNotSupported},
      {&DriveRecord::featPuis, FeatureFlag::kNotSupported},
      {&DriveRecord::featLookAhead, FeatureFlag::kNotSupported},
      {&DriveRecord::featNcq, FeatureFlag::kNotSupported},
      {&DriveRecord::featHipm, FeatureFlag::kNotSupported},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].want, r.*cases[i].flag);
  }
}

TEST(NvmeIdentify, FeatureFlagsFromOacsFrmwNpssAndVwc) {
  struct Case {
    uint16_t oacs;
    uint8_t frmw, npss, vwc;
    bool security, firmware, power, cache;
  } cases[] = {
      {0x0000, 0x00, 0, 0, false, false, false, false},
      {0x0001, 0x00, 0, 1, true, false, false, true},
      {0x0004, 0x02, 4, 6, false, true, true, false},   // one writable slot; vwc bit 0 clear
      {0x0004, 0x03, 0, 0, false, false, false, false}, // the only slot is read-only
      {0x0004, 0x05, 0, 0, false, true, false, false},  // two slots, the first read-only
      {0x0007, 0x00, 1, 1, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "oacs " << c.oacs << " frmw " << int{c.frmw});
    DriveRecord r;
    ApplyNvmeController(r, Controller(c.oacs, c.frmw, c.npss, c.vwc).data());
    EXPECT_EQ(FeatureFlag::kSupported, r.featSmart);
    const auto flag = [](bool b) { return b ? FeatureFlag::kSupported : FeatureFlag::kNotSupported; };
    EXPECT_EQ(flag(c.security), r.featSecurity);
    EXPECT_EQ(flag(c.firmware), r.featMicrocode);
    EXPECT_EQ(flag(c.power), r.featPowerMgmt);
    EXPECT_EQ(flag(c.cache), r.featWriteCache);
  }
}

TEST(NvmeIdentify, ModelKeepsAllFortyCharacters) {
  std::vector<uint8_t> id = Controller(0, 0, 0, 0);
  const std::string model = "ABCDEFGHIJ KLMNOPQRST UVWXYZ 0123456789A";  // 40 characters
  std::memcpy(&id[kMn], model.data(), 40);
  std::memcpy(&id[kSn], "S123                ", 20);
  std::memcpy(&id[kFr], "1B2QEXM7", 8);
  DriveRecord r;
  ApplyNvmeController(r, id.data());
  EXPECT_EQ(model, r.model);
  EXPECT_EQ("S123", r.serial);
  EXPECT_EQ("1B2QEXM7", r.firmware);
}

TEST(NvmeIdentify, VersionAndLinkTexts) {
  const std::pair<uint32_t, const char*> versions[] = {
      {0x00010400, "NVMe 1.4"}, {0x00010301, "NVMe 1.3.1"}, {0x00020000, "NVMe 2.0"}, {0, ""}};
  for (const auto& [ver, text] : versions) EXPECT_EQ(text, NvmeVersionText(ver)) << ver;
  struct Link {
    const char* speed;
    int width;
    const char* text;
  } links[] = {
      {"2.5 GT/s PCIe", 1, "PCIe 1.0 x1"}, {"5.0 GT/s PCIe", 2, "PCIe 2.0 x2"},
      {"8.0 GT/s PCIe", 4, "PCIe 3.0 x4"}, {"16.0 GT/s PCIe", 4, "PCIe 4.0 x4"},
      {"32.0 GT/s PCIe", 8, "PCIe 5.0 x8"}, {"8.0 GT/s", 4, "PCIe 3.0 x4"},
      {"Unknown", 0, ""},                   {"Unknown", 255, ""},
      {"8.0 GT/s PCIe", 0, ""},             {"18.0 GT/s PCIe", 4, ""},
  };
  for (const Link& l : links)
    EXPECT_EQ(l.text, PcieModeText(l.speed, l.width)) << l.speed << " x" << l.width;
}

TEST(NvmeIdentify, NamespaceSizeFromTheFormattedLbaFormat) {
  struct Case {
    uint64_t nsze;
    uint8_t flbas;
    uint8_t format, ds;  // the format's index and its data size shift
    bool usable;
    uint32_t bytes;
  } cases[] = {
      {131072, 0x00, 0, 9, true, 512},
      {1000215216, 0x01, 1, 12, true, 4096},
      {5000, 0x21, 17, 12, true, 4096},  // FLBAS bits 6:5 extend the index
      {5000, 0x00, 0, 0, false, 0},      // no size of the format
      {0, 0x00, 0, 9, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nsze);
    std::vector<uint8_t> ns(4096, 0);
    for (int i = 0; i < 8; ++i) ns[i] = static_cast<uint8_t>(c.nsze >> (8 * i));
    ns[26] = c.flbas;
    ns[128 + 4 * c.format + 2] = c.ds;
    DriveRecord r;
    r.sectorCount = 7;
    r.bytesPerSector = 512;
    EXPECT_EQ(c.usable, ApplyNvmeNamespace(r, ns.data()));
    EXPECT_EQ(c.usable ? c.nsze : 7, r.sectorCount);
    EXPECT_EQ(c.usable ? c.bytes : 512, r.bytesPerSector);
  }
}

TEST(NvmeIdentify, ModesFromThePcieLinkInSysfs) {
  test::TempTree tree;
  tree.Write("devices/pci0000:00/0000:00:1d.0/current_link_speed", "8.0 GT/s PCIe\n");
  tree.Write("devices/pci0000:00/0000:00:1d.0/current_link_width", "2\n");
  tree.Write("devices/pci0000:00/0000:00:1d.0/max_link_speed", "16.0 GT/s PCIe\n");
  tree.Write("devices/pci0000:00/0000:00:1d.0/max_link_width", "4\n");
  tree.Link("devices/pci0000:00/0000:00:1d.0/nvme/nvme3/device", "../../../0000:00:1d.0");
  tree.Link("block/nvme3n1/device", "../../devices/pci0000:00/0000:00:1d.0/nvme/nvme3");
  auto disk = RecordedQemuNvme(kDrives, "/dev/nvme3n1");
  DriveRecord r;
  r.handle = disk;
  ASSERT_TRUE(IdentifyNvmeDrive(r, tree.root()));
  EXPECT_EQ("PCIe 4.0 x4", r.supportedModeText);
  EXPECT_EQ("PCIe 3.0 x2", r.currentModeText);
  // Another disk's name finds no link: no mode texts.
  DriveRecord other;
  other.handle = RecordedQemuNvme(kDrives, "/dev/nvme4n1");
  other.supportedModeText = "stale";
  ASSERT_TRUE(IdentifyNvmeDrive(other, tree.root()));
  EXPECT_EQ("", other.supportedModeText);
  EXPECT_EQ("", other.currentModeText);
}

// A disk whose admin channel fails is listed as the system knows it, as
// any disk without IDENTIFY data: its flags stay unknown.
TEST(NvmeIdentify, FailingAdminChannelLeavesTheSystemIdentity) {
  for (const bool namespaceOnly : {false, true}) {
    SCOPED_TRACE(namespaceOnly);
    auto disk = RecordedQemuNvme(kDrives);
    if (!namespaceOnly) disk->identifyController.clear();
    disk->identifyNamespace.clear();
    disk->properties.sizeBytes = 32 << 20;
    DriveRecord r;
    r.handle = disk;
    ASSERT_TRUE(IdentifyDrive(r));
    EXPECT_EQ(namespaceOnly, r.nvme);
    EXPECT_EQ(65536u, r.sectorCount);
    EXPECT_EQ("QEMU NVMe Ctrl", r.model);
    EXPECT_EQ(namespaceOnly ? "KVXVMNVME0" : "", r.serial);
    EXPECT_EQ(namespaceOnly ? FeatureFlag::kSupported : FeatureFlag::kUnknown, r.featSmart);
  }
}

}  // namespace
}  // namespace kvx
