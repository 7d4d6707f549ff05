// Drive identification: SCSI identity, then ATA IDENTIFY DEVICE.
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_record.h"
#include "platform/wording.h"

namespace kvx {

// "UDMA 模式 5 (Ultra ATA/100)", "PIO 模式 4" ... in that wording; empty
// for kNone.
std::string TransferModeText(TransferMode mode, Wording wording = SourceWording);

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
