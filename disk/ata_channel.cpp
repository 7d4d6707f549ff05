#include "disk/ata_channel.h"

#include <algorithm>
#include <cstring>

#include "disk/ata_opcodes.h"

namespace kvx {
namespace {

// A day and a half: the channel waits as long as the device needs.
constexpr uint32_t kScsiTimeoutMs = 108000u * 1000u;
constexpr uint32_t kAtaTimeoutMs = 60000;
constexpr uint8_t kStatusGood = 0;
constexpr uint8_t kStatusCheckCondition = 2;

// The command reached the device and came back (status aside).
bool Delivered(const ScsiRequest& r) { return r.hostStatus == 0 && r.driverStatus == 0; }

enum class AtaOutcome { Done, Failed, Refused };

AtaOutcome SendAta(DiskHandle* handle, const uint8_t* cdb, uint8_t cdbLength,
                   AtaProtocol protocol, uint8_t* data, AtaRegisters* out) {
  ScsiRequest r;
  std::copy(cdb, cdb + cdbLength, r.cdb.begin());
  r.cdbLength = cdbLength;
  r.timeoutMs = kAtaTimeoutMs;
  if (protocol == AtaProtocol::PioDataIn) {
    r.direction = DataDirection::FromDevice;
    r.data = data;
    r.dataLength = 512;
  }
  if (!handle->ScsiCommand(r) || !Delivered(r)) return AtaOutcome::Failed;
  if (r.status == kStatusGood) return AtaOutcome::Done;
  if (r.status != kStatusCheckCondition) return AtaOutcome::Failed;
  const SenseInfo sense = DecodeSense(r.sense.data(), r.senseLength);
  if (sense.key == kSenseIllegalRequest) return AtaOutcome::Refused;
  // Registers returned on request (CK_COND) count as completion unless
  // the device set ERR.
  const bool registersOnly = sense.key == kSenseRecoveredError &&
                             sense.asc == kAscAtaInfoAvailable &&
                             sense.ascq == kAscqAtaInfoAvailable;
  if (registersOnly && sense.hasAtaRegisters && !(sense.ataStatus & kAtaStatusErr)) {
    if (out) *out = sense.ataRegisters;
    return AtaOutcome::Done;
  }
  return AtaOutcome::Failed;
}

}  // namespace

int ScsiPassThrough(DiskHandle* handle, const uint8_t* cdb, uint8_t* data, uint16_t length) {
  if (!handle) return -1;
  ScsiRequest r;
  r.cdbLength = CdbLengthForOpcode(cdb[0]);
  std::copy(cdb, cdb + r.cdbLength, r.cdb.begin());
  r.direction = DirectionForOpcode(cdb[0]);
  r.data = data;
  r.dataLength = length;
  r.timeoutMs = kScsiTimeoutMs;
  if (data && length) std::memset(data, 0, length);
  if (!handle->ScsiCommand(r) || !Delivered(r)) return -1;
  return r.status != kStatusGood ? r.status : 1;
}

bool AtaPassThrough(DiskHandle* handle, AtaProtocol protocol, const AtaRegisters& regs,
                    uint8_t* data, AtaRegisters* out) {
  if (!handle) return false;
  const bool checkCondition = out != nullptr;
  const auto cdb16 = BuildAtaPassThrough16(protocol, regs, checkCondition);
  const AtaOutcome first = SendAta(handle, cdb16.data(), 16, protocol, data, out);
  if (first != AtaOutcome::Refused || regs.extend) return first == AtaOutcome::Done;
  // Bridges that know only the 12-byte form (which has no 48-bit commands).
  const auto cdb12 = BuildAtaPassThrough12(protocol, regs, checkCondition);
  return SendAta(handle, cdb12.data(), 12, protocol, data, out) == AtaOutcome::Done;
}

uint8_t AtaDeviceRegister(int device) { return device == 1 ? kAtaDevice1 : kAtaDevice0; }

namespace {

bool DataIn(DiskHandle* handle, SendCmdOutImage& buffer, const AtaRegisters& regs) {
  buffer.fill(0);
  if (!AtaPassThrough(handle, AtaProtocol::PioDataIn, regs, buffer.data() + kSendCmdDataOffset))
    return false;
  // Header: the size of the data that follows (little-endian).
  buffer[0] = 0x00;
  buffer[1] = 0x02;
  return true;
}

AtaRegisters SmartRegisters(uint8_t features, int device) {
  return AtaRegisters{features, 1, 1, kSmartLbaMid, kSmartLbaHigh, AtaDeviceRegister(device),
                      kAtaSmart};
}

}  // namespace

bool AtaDataInCommand(DiskHandle* handle, SendCmdOutImage& buffer, uint8_t command, int device) {
  return DataIn(handle, buffer, AtaRegisters{0, 1, 1, 0, 0, AtaDeviceRegister(device), command});
}

bool SmartEnableOperations(DiskHandle* handle, std::array<uint8_t, 16>& status, int device) {
  status.fill(0);
  return AtaPassThrough(handle, AtaProtocol::NonData,
                        SmartRegisters(kSmartEnableOperations, device), nullptr);
}

bool SmartReadAttributeValues(DiskHandle* handle, SendCmdOutImage& buffer, int device) {
  return DataIn(handle, buffer, SmartRegisters(kSmartReadData, device));
}

bool SmartReadAttributeThresholds(DiskHandle* handle, SendCmdOutImage& buffer, int device) {
  return DataIn(handle, buffer, SmartRegisters(kSmartReadThresholds, device));
}

bool SmartReadLog(DiskHandle* handle, int device, uint8_t log, AtaSector& sector) {
  AtaRegisters regs = SmartRegisters(kSmartReadLog, device);
  regs.sectorNumber = log;
  return AtaPassThrough(handle, AtaProtocol::PioDataIn, regs, sector.data());
}

bool ReadLogExt(DiskHandle* handle, int device, uint8_t log, uint8_t page, AtaSector& sector) {
  const AtaRegisters regs{0, 1, log, page, 0, AtaDeviceRegister(device), kAtaReadLogExt, true};
  return AtaPassThrough(handle, AtaProtocol::PioDataIn, regs, sector.data());
}

bool SmartExecuteOffline(DiskHandle* handle, int device, uint8_t subcommand) {
  AtaRegisters regs = SmartRegisters(kSmartExecuteOffline, device);
  regs.sectorNumber = subcommand;
  return AtaPassThrough(handle, AtaProtocol::NonData, regs, nullptr);
}

bool ReadSmartData(const DriveRecord& record, SendCmdOutImage& values,
                   SendCmdOutImage& thresholds) {
  DiskHandle* handle = record.handle.get();
  std::array<uint8_t, 16> status{};
  return SmartEnableOperations(handle, status, record.ataDevice) &&
         SmartReadAttributeValues(handle, values, record.ataDevice) &&
         SmartReadAttributeThresholds(handle, thresholds, record.ataDevice);
}

}  // namespace kvx
