// The SCSI pass-through channel and the ATA commands sent through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "disk/drive_record.h"
#include "disk/scsi_commands.h"

namespace kvx {

// The output image of one ATA data-in command: a 16-byte header
// (buffer size, driver status) followed by the 512-byte sector.
constexpr size_t kSendCmdOutSize = 528;
constexpr size_t kSendCmdDataOffset = 16;
using SendCmdOutImage = std::array<uint8_t, kSendCmdOutSize>;

// Sends one SCSI command whose length and direction follow from its
// operation code; the data buffer is cleared first. Returns -1 when the
// command could not be sent, the SCSI status when it is not GOOD, else 1.
int ScsiPassThrough(DiskHandle* handle, const uint8_t* cdb, uint8_t* data, uint16_t length);

// One ATA command through ATA PASS-THROUGH (16), or (12) where the
// device refuses the 16-byte form. For PioDataIn, data receives 512 bytes.
// True when the device completed the command without an error; the
// returned registers go to out when the device reported them.
bool AtaPassThrough(DiskHandle* handle, AtaProtocol protocol, const AtaRegisters& regs,
                    uint8_t* data, AtaRegisters* out = nullptr);

// The drive/head register for device 0 or 1.
uint8_t AtaDeviceRegister(int device);

// An ATA command returning 512 bytes into buffer at offset 16.
bool AtaDataInCommand(DiskHandle* handle, SendCmdOutImage& buffer, uint8_t command, int device);

bool SmartEnableOperations(DiskHandle* handle, std::array<uint8_t, 16>& status, int device);
bool SmartReadAttributeValues(DiskHandle* handle, SendCmdOutImage& buffer, int device);
bool SmartReadAttributeThresholds(DiskHandle* handle, SendCmdOutImage& buffer, int device);

// One 512-byte page of a log.
using AtaSector = std::array<uint8_t, 512>;
// SMART READ LOG: the first sector of the SMART log at address log.
bool SmartReadLog(DiskHandle* handle, int device, uint8_t log, AtaSector& sector);
// READ LOG EXT: one page of the general purpose log at address log; a
// 48-bit command, so never through the 12-byte pass-through.
bool ReadLogExt(DiskHandle* handle, int device, uint8_t log, uint8_t page, AtaSector& sector);
// SMART EXECUTE OFF-LINE IMMEDIATE: subcommand 1 short, 2 extended,
// 3 conveyance self-test in off-line mode, 127 aborts the one under way.
bool SmartExecuteOffline(DiskHandle* handle, int device, uint8_t subcommand);

// SMART ENABLE, READ DATA, READ THRESHOLDS for the record's disk; true
// only when all three succeed.
bool ReadSmartData(const DriveRecord& record, SendCmdOutImage& values,
                   SendCmdOutImage& thresholds);

}  // namespace kvx
