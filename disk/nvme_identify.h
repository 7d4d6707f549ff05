// NVMe identification: Identify Controller and Identify Namespace, and the
// controller's PCIe link, into the drive's record.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_record.h"
#include "platform/pcie_link.h"

namespace kvx {

// "NVMe 1.4" ("NVMe 1.3.1" with a tertiary number) from the VER field;
// empty for a controller older than the field (VER 0).
std::string NvmeVersionText(uint32_t version);
// "PCIe 3.0 x4" for a speed as sysfs writes it and a width; empty for a
// speed that names no PCIe generation ("Unknown") or no width.
std::string PcieModeText(const std::string& speed, int width);

// Fills model (MN whole), serial, firmware, the standard text and the
// feature flags from a 4096-byte Identify Controller structure; no buffer
// size, since the structure gives none.
void ApplyNvmeController(DriveRecord& record, const uint8_t* data);
// Sets sectorCount and bytesPerSector from a 4096-byte Identify Namespace
// structure (NSZE and the formatted LBA size); false, record untouched,
// when they give no usable size.
bool ApplyNvmeNamespace(DriveRecord& record, const uint8_t* data);
// Sets the supported (maximum) and current mode texts from the link.
void ApplyPcieLink(DriveRecord& record, const PcieLink& link);

// Identifies an NVMe disk through its admin commands and sysfs; false, the
// record untouched, when the disk answers no Identify Controller.
bool IdentifyNvmeDrive(DriveRecord& record, const std::string& sysRoot = "/sys");

}  // namespace kvx
