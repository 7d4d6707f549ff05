#include "disk/scsi_commands.h"

#include <algorithm>

#include "disk/scsi_opcodes.h"

namespace kvx {

uint8_t CdbLengthForOpcode(uint8_t opcode) {
  if (opcode < 0x20) return 6;
  if (opcode < 0x60) return 10;
  if (opcode >= 0x80 && opcode < 0xA0) return 16;
  return 12;
}

DataDirection DirectionForOpcode(uint8_t opcode) {
  static constexpr uint8_t kDataOut[] = {0x04, 0x0A, 0x15, 0x1D, 0x2A, 0x3B, 0x54, 0x55,
                                         0x5D, 0xAA, 0xB6, 0xBF, 0xF2, 0xF9, 0xFC};
  return std::find(std::begin(kDataOut), std::end(kDataOut), opcode) != std::end(kDataOut)
             ? DataDirection::ToDevice
             : DataDirection::FromDevice;
}

namespace {

// Byte 1 and 2 of both pass-through forms: protocol; then CK_COND, and for
// data-in a 512-byte block count taken from the sector count register.
uint8_t ProtocolByte(AtaProtocol protocol) { return static_cast<uint8_t>(protocol) << 1; }

uint8_t FlagsByte(AtaProtocol protocol, bool checkCondition) {
  uint8_t flags = checkCondition ? 0x20 : 0x00;
  if (protocol == AtaProtocol::PioDataIn) flags |= 0x08 | 0x04 | 0x02;  // T_DIR, BYT_BLOK, T_LENGTH
  return flags;
}

}  // namespace

std::array<uint8_t, 16> BuildAtaPassThrough16(AtaProtocol protocol, const AtaRegisters& regs,
                                              bool checkCondition) {
  std::array<uint8_t, 16> cdb{};
  cdb[0] = kScsiAtaPassThrough16;
  cdb[1] = static_cast<uint8_t>(ProtocolByte(protocol) | (regs.extend ? 0x01 : 0x00));
  cdb[2] = FlagsByte(protocol, checkCondition);
  cdb[4] = regs.features;
  cdb[6] = regs.sectorCount;
  cdb[8] = regs.sectorNumber;
  cdb[10] = regs.cylLow;
  cdb[12] = regs.cylHigh;
  cdb[13] = regs.device;
  cdb[14] = regs.command;
  return cdb;
}

std::array<uint8_t, 12> BuildAtaPassThrough12(AtaProtocol protocol, const AtaRegisters& regs,
                                              bool checkCondition) {
  std::array<uint8_t, 12> cdb{};
  cdb[0] = kScsiAtaPassThrough12;
  cdb[1] = ProtocolByte(protocol);
  cdb[2] = FlagsByte(protocol, checkCondition);
  cdb[3] = regs.features;
  cdb[4] = regs.sectorCount;
  cdb[5] = regs.sectorNumber;
  cdb[6] = regs.cylLow;
  cdb[7] = regs.cylHigh;
  cdb[8] = regs.device;
  cdb[9] = regs.command;
  return cdb;
}

SenseInfo DecodeSense(const uint8_t* sense, size_t length) {
  SenseInfo info;
  if (!sense || length < 2) return info;
  const uint8_t code = sense[0] & 0x7F;
  if (code == 0x72 || code == 0x73) {
    if (length < 4) return info;
    info.valid = true;
    info.key = sense[1] & 0x0F;
    info.asc = sense[2];
    info.ascq = sense[3];
    const size_t end = std::min<size_t>(length, 8 + (length > 7 ? sense[7] : 0));
    for (size_t at = 8; at + 1 < end; at += 2 + sense[at + 1]) {
      // ATA Status Return descriptor.
      if (sense[at] == 0x09 && sense[at + 1] >= 0x0C && at + 14 <= end) {
        const uint8_t* d = sense + at;
        info.hasAtaRegisters = true;
        info.ataError = d[3];
        info.ataRegisters.features = d[3];
        info.ataRegisters.sectorCount = d[5];
        info.ataRegisters.sectorNumber = d[7];
        info.ataRegisters.cylLow = d[9];
        info.ataRegisters.cylHigh = d[11];
        info.ataRegisters.device = d[12];
        info.ataStatus = d[13];
        info.ataRegisters.command = d[13];
      }
    }
    return info;
  }
  if (code == 0x70 || code == 0x71) {
    if (length < 14) return info;
    info.valid = true;
    info.key = sense[2] & 0x0F;
    info.asc = sense[12];
    info.ascq = sense[13];
    // The registers sit in the information and command-specific fields.
    if (info.asc == kAscAtaInfoAvailable && info.ascq == kAscqAtaInfoAvailable && length >= 12) {
      info.hasAtaRegisters = true;
      info.ataError = sense[3];
      info.ataStatus = sense[4];
      info.ataRegisters.features = sense[3];
      info.ataRegisters.command = sense[4];
      info.ataRegisters.device = sense[5];
      info.ataRegisters.sectorCount = sense[6];
      info.ataRegisters.sectorNumber = sense[9];
      info.ataRegisters.cylLow = sense[10];
      info.ataRegisters.cylHigh = sense[11];
    }
  }
  return info;
}

}  // namespace kvx
