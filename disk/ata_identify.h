// Drive identification: SCSI identity, then ATA IDENTIFY DEVICE.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_record.h"
#include "text/wording.h"

namespace kvx {

// The printf formats of the transfer-mode texts: the mode, and for Ultra
// DMA its Ultra ATA rate.
inline constexpr const char* kTransferModeFormats[] = {
    KVX_TRANSLATE_NOOP("kvx", "UDMA 模式 %d (Ultra ATA/%d)"),
    KVX_TRANSLATE_NOOP("kvx", "Multiword DMA 模式 %d"),
    KVX_TRANSLATE_NOOP("kvx", "DMA 模式 %d"),
    KVX_TRANSLATE_NOOP("kvx", "PIO 模式 %d"),
};

// A fixed-width text field: trailing blanks cut, ended at its first NUL,
// at most limit characters.
std::string FieldText(const char* bytes, size_t length, size_t limit);

// Word i (ATA numbering, little-endian) of a 512-byte IDENTIFY sector.
uint16_t IdentifyWord(const uint8_t* sector, int word);
// chars characters of an ATA string starting at firstWord (high byte
// first), trailing blanks cut.
std::string IdentifyString(const uint8_t* sector, int firstWord, int chars);

// Fills model, firmware, sectorCount and bytesPerSector from INQUIRY and
// READ CAPACITY, or from what the system knows of the device.
bool QueryDeviceIdentity(DriveRecord& record);

// Fills firmware, serial, model, buffer size, feature flags, standard and
// mode texts from an IDENTIFY DEVICE sector.
void ApplyIdentifyData(DriveRecord& record, const uint8_t* sector);

// The whole identification of one opened disk; true when it is to be listed.
bool IdentifyDrive(DriveRecord& record);

}  // namespace kvx
