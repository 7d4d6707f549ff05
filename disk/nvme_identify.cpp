#include "disk/nvme_identify.h"

#include <endian.h>
#include <nvme/types.h>

#include <array>
#include <cstring>

#include "disk/ata_identify.h"

namespace kvx {
namespace {

FeatureFlag Flag(bool supported) {
  return supported ? FeatureFlag::kSupported : FeatureFlag::kNotSupported;
}

// Firmware can be updated when the controller takes Firmware Image Download
// (OACS bit 2) and has a slot to write: a single slot that is read-only
// (FRMW bit 0 with one slot in bits 3:1) leaves none.
bool FirmwareUpdatable(uint16_t oacs, uint8_t frmw) {
  const bool onlySlotReadOnly = (frmw & 1) && ((frmw >> 1) & 7) == 1;
  return (oacs & NVME_CTRL_OACS_FW) && !onlySlotReadOnly;
}

}  // namespace

std::string NvmeVersionText(uint32_t version) {
  if (version == 0) return {};
  std::string text = "NVMe " + std::to_string(version >> 16) + "." +
                     std::to_string((version >> 8) & 0xFF);
  if ((version & 0xFF) != 0) text += "." + std::to_string(version & 0xFF);
  return text;
}

std::string PcieModeText(const std::string& speed, int width) {
  struct Generation {
    const char* speed;
    const char* name;
  };
  static constexpr Generation kGenerations[] = {
      {"2.5 GT/s", "1.0"},  {"5.0 GT/s", "2.0"},  {"5 GT/s", "2.0"},   {"8.0 GT/s", "3.0"},
      {"16.0 GT/s", "4.0"}, {"32.0 GT/s", "5.0"}, {"64.0 GT/s", "6.0"},
  };
  if (width <= 0) return {};
  for (const Generation& g : kGenerations)
    if (speed.rfind(g.speed, 0) == 0 && (speed.size() == std::strlen(g.speed) ||
                                         speed[std::strlen(g.speed)] == ' '))
      return std::string("PCIe ") + g.name + " x" + std::to_string(width);
  return {};
}

void ApplyNvmeController(DriveRecord& record, const uint8_t* data) {
  nvme_id_ctrl id;
  static_assert(sizeof id == 4096);
  std::memcpy(&id, data, sizeof id);
  record.model = FieldText(id.mn, sizeof id.mn, sizeof id.mn);
  record.serial = FieldText(id.sn, sizeof id.sn, sizeof id.sn);
  record.firmware = FieldText(id.fr, sizeof id.fr, sizeof id.fr);
  record.bufferBytes = 0;
  record.standardText = NvmeVersionText(le32toh(id.ver));

  const uint16_t oacs = le16toh(id.oacs);
  for (FeatureFlag DriveRecord::*flag :
       {&DriveRecord::feat48BitLba, &DriveRecord::featHpa, &DriveRecord::featDco,
        &DriveRecord::featAam, &DriveRecord::featApm, &DriveRecord::featPuis,
        &DriveRecord::featLookAhead, &DriveRecord::featNcq, &DriveRecord::featHipm})
    record.*flag = FeatureFlag::kNotSupported;
  // Every NVMe controller keeps the SMART / Health log.
  record.featSmart = FeatureFlag::kSupported;
  record.featWriteCache = Flag(id.vwc & NVME_CTRL_VWC_PRESENT);
  record.featSecurity = Flag(oacs & NVME_CTRL_OACS_SECURITY);
  record.featMicrocode = Flag(FirmwareUpdatable(oacs, id.frmw));
  // NPSS counts from 0: a controller with more than one power state can be managed.
  record.featPowerMgmt = Flag(id.npss >= 1);
}

bool ApplyNvmeNamespace(DriveRecord& record, const uint8_t* data) {
  nvme_id_ns ns;
  static_assert(sizeof ns == 4096);
  std::memcpy(&ns, data, sizeof ns);
  // FLBAS bits 3:0 pick the format, bits 6:5 extend the index past 16 formats.
  const unsigned format = (ns.flbas & 0x0F) | ((ns.flbas >> 1) & 0x30);
  if (format >= std::size(ns.lbaf)) return false;
  const unsigned shift = ns.lbaf[format].ds;
  const uint64_t sectors = le64toh(ns.nsze);
  if (shift < 9 || shift > 16 || sectors == 0 || sectors > (uint64_t{INT64_MAX} >> shift))
    return false;
  record.sectorCount = sectors;
  record.bytesPerSector = uint32_t{1} << shift;
  return true;
}

void ApplyPcieLink(DriveRecord& record, const PcieLink& link) {
  record.supportedModeText = PcieModeText(link.maxSpeed, link.maxWidth);
  record.currentModeText = PcieModeText(link.currentSpeed, link.currentWidth);
}

bool IdentifyNvmeDrive(DriveRecord& record, const std::string& sysRoot) {
  DiskHandle* handle = record.handle.get();
  if (!handle) return false;
  std::array<uint8_t, 4096> controller{}, space{};
  if (!handle->NvmeAdmin(NvmeAdminRead::IdentifyController, controller.data(), controller.size()))
    return false;
  record.nvme = true;
  record.ataDevice = 0;
  ApplyNvmeController(record, controller.data());
  // Without the namespace the size stays what the system reported.
  if (handle->NvmeAdmin(NvmeAdminRead::IdentifyNamespace, space.data(), space.size()))
    ApplyNvmeNamespace(record, space.data());
  record.supportedModeText.clear();
  record.currentModeText.clear();
  PcieLink link;
  if (ReadPcieLink(sysRoot, handle->Path(), link)) ApplyPcieLink(record, link);
  return true;
}

}  // namespace kvx
