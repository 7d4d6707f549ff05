#include "platform/bus_link.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

using test::TempTree;

// A sysfs tree where block/NAME leads to the disk's place under devices/,
// as the kernel links it, with the files of the buses above it.
struct Fixture {
  const char* what;
  const char* disk;    // the disk's directory under devices/
  const char* file;    // the bus's speed file under devices/ ("" for none)
  const char* speed;   // its content
  const char* lanes;   // current_link_width beside a PCI Express speed
  BusKind kind;
  double ceiling;      // bytes a second
};

TEST(BusLink, CeilingsOfTheBusesFromSysfs) {
  const Fixture fixtures[] = {
      {"SATA 1.5 Gbps", "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda",
       "pci0000:00/0000:00:1f.2/ata1/link1/ata_link/link1/sata_spd", "1.5 Gbps", "", BusKind::kSata,
       150e6},
      {"SATA 3.0 Gbps", "pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sda",
       "pci0000:00/0000:00:1f.2/ata2/link2/ata_link/link2/sata_spd", "3.0 Gbps", "", BusKind::kSata,
       300e6},
      {"SATA 6.0 Gbps", "pci0000:00/0000:00:1f.2/ata3/host2/target2:0:0/2:0:0:0/block/sda",
       "pci0000:00/0000:00:1f.2/ata3/link3/ata_link/link3/sata_spd", "6.0 Gbps", "", BusKind::kSata,
       600e6},
      {"USB 2.0", "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host3/target3:0:0/3:0:0:0/block/sda",
       "pci0000:00/0000:00:14.0/usb1/1-2/speed", "480", "", BusKind::kUsb, 60e6},
      {"USB 3.0", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/4:0:0:0/block/sda",
       "pci0000:00/0000:00:14.0/usb2/2-1/speed", "5000", "", BusKind::kUsb, 500e6},
      {"USB 3.1", "pci0000:00/0000:00:14.0/usb2/2-3/2-3:1.0/host5/target5:0:0/5:0:0:0/block/sda",
       "pci0000:00/0000:00:14.0/usb2/2-3/speed", "10000", "", BusKind::kUsb, 10e9 * 128 / 132 / 8},
      {"PCIe 3.0 x4", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1",
       "pci0000:00/0000:00:1d.0/0000:3d:00.0/current_link_speed", "8.0 GT/s PCIe", "4",
       BusKind::kPcie, 8e9 * 128 / 130 / 8 * 4},
      {"a loop device", "virtual/block/loop3", "", "", "", BusKind::kVirtual, 0},
      {"SATA link speed not known", "pci0000:00/0000:00:1f.2/ata4/host6/target6:0:0/6:0:0:0/block/sda",
       "pci0000:00/0000:00:1f.2/ata4/link4/ata_link/link4/sata_spd", "<unknown>", "", BusKind::kSata, 0},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.what);
    TempTree sys;
    const std::string disk = std::string("devices/") + f.disk;
    sys.MakeDir(disk);
    const std::string name = disk.substr(disk.rfind('/') + 1);
    sys.Link("block/" + name, "../" + disk);
    if (*f.file) {
      const std::string file = std::string("devices/") + f.file;
      sys.Write(file, std::string(f.speed) + "\n");
      const std::string dir = file.substr(0, file.rfind('/'));
      if (f.kind == BusKind::kUsb) sys.Write(dir + "/busnum", "1\n");
      if (*f.lanes) sys.Write(dir + "/current_link_width", std::string(f.lanes) + "\n");
    }
    const BusLink link = ReadBusLink(sys.root(), name);
    EXPECT_EQ(f.kind, link.kind);
    EXPECT_NEAR(f.ceiling, link.ceilingBytesPerSecond, 1);
    if (f.kind == BusKind::kPcie) {
      EXPECT_EQ(4, link.lanes);
    }
  }
}

TEST(BusLink, ADeviceSysfsDoesNotListHasNoBus) {
  TempTree sys;
  sys.MakeDir("block");
  EXPECT_EQ(BusKind::kUnknown, ReadBusLink(sys.root(), "sdz").kind);
}

}  // namespace
}  // namespace kvx
