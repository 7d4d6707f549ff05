// SCSI and ATA PASS-THROUGH command blocks and sense data, as plain bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/disk_handle.h"

namespace kvx {

// Command length for an operation code by its group: 6 bytes below 0x20,
// 10 below 0x60, 16 for group 4 (0x80-0x9F), 12 otherwise.
uint8_t CdbLengthForOpcode(uint8_t opcode);
// Transfer direction for an operation code: data out for the writing
// commands, data in for every other.
DataDirection DirectionForOpcode(uint8_t opcode);

// The ATA registers of one command (the IDEREGS set).
struct AtaRegisters {
  uint8_t features = 0;
  uint8_t sectorCount = 0;
  uint8_t sectorNumber = 0;  // LBA low
  uint8_t cylLow = 0;        // LBA mid
  uint8_t cylHigh = 0;       // LBA high
  uint8_t device = 0;
  uint8_t command = 0;
  // A 48-bit command (the EXTEND bit; its high bytes are 0): only the
  // 16-byte pass-through carries it.
  bool extend = false;
};

enum class AtaProtocol : uint8_t { NonData = 3, PioDataIn = 4 };

// ATA PASS-THROUGH (16) and (12) for a 28-bit command; a PIO data-in
// command moves one 512-byte block counted in the sector count register.
// checkCondition asks the device to return its registers in the sense data.
std::array<uint8_t, 16> BuildAtaPassThrough16(AtaProtocol protocol, const AtaRegisters& regs,
                                              bool checkCondition);
std::array<uint8_t, 12> BuildAtaPassThrough12(AtaProtocol protocol, const AtaRegisters& regs,
                                              bool checkCondition);

// Sense data reduced to what callers decide on.
struct SenseInfo {
  bool valid = false;
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  bool hasAtaRegisters = false;  // ATA Status Return descriptor or fixed-format ATA info
  // The registers as returned: features holds the error register and
  // command the status register, as in an IDE register set read back.
  AtaRegisters ataRegisters{};
  uint8_t ataStatus = 0;
  uint8_t ataError = 0;
};

// Decodes fixed (0x70/0x71) and descriptor (0x72/0x73) sense data.
SenseInfo DecodeSense(const uint8_t* sense, size_t length);

// Sense keys.
constexpr uint8_t kSenseRecoveredError = 0x01;
constexpr uint8_t kSenseIllegalRequest = 0x05;
// Additional sense code and qualifier: ATA PASS-THROUGH INFORMATION AVAILABLE.
constexpr uint8_t kAscAtaInfoAvailable = 0x00;
constexpr uint8_t kAscqAtaInfoAvailable = 0x1D;
// The ATA status register's error bit.
constexpr uint8_t kAtaStatusErr = 0x01;

}  // namespace kvx
