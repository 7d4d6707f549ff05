// The drives the page tests show: the VM rig's emulated SATA drive answered
// from its golden sectors, and the size a page of the tab sheet has.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "ui/dialog_layout.h"
#include "disk/ata_identify.h"
#include "disk/drive_record.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"

namespace kvx::test {

struct GoldenSataDrive {
  // tag names the golden set: "qemu-sata" or "qemu-sata-custom".
  explicit GoldenSataDrive(const std::string& tag) {
    const std::string dir = std::string(KVX_TEST_DATA) + "/drives/";
    ata->inquiry = LoadHexDump(dir + "inquiry-" + tag + ".hex");
    ata->readCap10 = LoadHexDump(dir + "readcap10-" + tag + ".hex");
    ata->identify = LoadHexDump(dir + "identify-" + tag + ".hex");
    ata->smartValues = LoadHexDump(dir + "smart-values-" + tag + ".hex");
    ata->smartThresholds = LoadHexDump(dir + "smart-thresholds-" + tag + ".hex");
    auto disk = std::make_shared<FakeDisk>(1, 512, "/dev/sda");
    disk->scsiResponder = [device = ata](ScsiRequest& r) { return device->Answer(r); };
    record.devicePath = disk->Path();
    record.handle = disk;
    identified = IdentifyDrive(record);
  }

  std::shared_ptr<FakeAtaDevice> ata = std::make_shared<FakeAtaDevice>();
  DriveRecord record;
  bool identified = false;
};

// Gives a page the size of the tab sheet's pages: 357 x 210 dialog units.
inline void SizeAsTabPage(QWidget& page) {
  const ControlRect r = DialogRectToPixels({0, 0, 357, 210}, MeasureDialogFont(DialogFont()));
  page.resize(r.width, r.height);
}

}  // namespace kvx::test
