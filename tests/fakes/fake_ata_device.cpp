#include "tests/fakes/fake_ata_device.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kvx::test {
namespace {

void CheckCondition(ScsiRequest& r, uint8_t key, uint8_t asc, uint8_t ataStatus = 0,
                    uint8_t ataError = 0) {
  r.status = 2;
  r.sense.fill(0);
  // Descriptor format with an ATA Status Return descriptor.
  r.sense[0] = 0x72;
  r.sense[1] = key;
  r.sense[2] = asc;
  r.sense[7] = 14;
  r.sense[8] = 0x09;
  r.sense[9] = 12;
  r.sense[11] = ataError;
  r.sense[21] = ataStatus;
  r.senseLength = 22;
}

void Reply(ScsiRequest& r, const std::vector<uint8_t>& data) {
  auto* out = static_cast<uint8_t*>(r.data);
  const size_t n = std::min<size_t>(data.size(), r.dataLength);
  if (out && n != 0) std::memcpy(out, data.data(), n);
  r.residual = static_cast<int32_t>(r.dataLength - n);
  r.status = 0;
  r.senseLength = 0;
}

}  // namespace

bool FakeAtaDevice::Answer(ScsiRequest& r) {
  commands.push_back({std::vector<uint8_t>(r.cdb.begin(), r.cdb.begin() + r.cdbLength),
                      r.direction, r.dataLength});
  const uint8_t op = r.cdb[0];
  if (op == 0x12) {
    if (inquiry.empty()) return CheckCondition(r, 5, 0x20), true;
    return Reply(r, inquiry), true;
  }
  if (op == 0x25) {
    if (readCap10.empty()) return CheckCondition(r, 5, 0x20), true;
    return Reply(r, readCap10), true;
  }
  if (op == 0x9E) {
    if (readCap16.empty()) return CheckCondition(r, 5, 0x20), true;
    return Reply(r, readCap16), true;
  }
  if (op != 0x85 && op != 0xA1) return CheckCondition(r, 5, 0x20), true;
  if (op == 0x85 && !acceptsPassThrough16) return CheckCondition(r, 5, 0x20), true;

  // Registers of the 28-bit form in either CDB.
  const bool sixteen = op == 0x85;
  const uint8_t features = sixteen ? r.cdb[4] : r.cdb[3];
  const uint8_t device = sixteen ? r.cdb[13] : r.cdb[8];
  const uint8_t command = sixteen ? r.cdb[14] : r.cdb[9];
  const uint8_t cylLow = sixteen ? r.cdb[10] : r.cdb[6];
  const uint8_t cylHigh = sixteen ? r.cdb[12] : r.cdb[7];
  const bool smartSignature = cylLow == 0x4F && cylHigh == 0xC2;
  const uint8_t lbaLow = sixteen ? r.cdb[8] : r.cdb[5];
  const bool extend = sixteen && (r.cdb[1] & 0x01);
  std::vector<uint8_t> page;

  const std::vector<uint8_t>* sector = nullptr;
  bool ok = false;
  if (command == 0xEC) {
    ok = !identify.empty() && (!answersDevice1Only || (device & 0x10));
    sector = &identify;
  } else if (command == 0xB0 && smartSignature && !smartValues.empty()) {
    if (features == 0xD8) ok = true;
    if (features == 0xD0) ok = true, sector = &smartValues;
    if (features == 0xD1) ok = true, sector = &smartThresholds;
    if (features == 0xD5 && smartLogs.count(lbaLow)) ok = true, sector = &smartLogs[lbaLow];
    if (features == 0xD4) ok = true, offlineSubcommands.push_back(lbaLow);
  } else if (command == 0x2F && extend && generalLogs.count(lbaLow)) {
    // The page number in LBA 15:8.
    const std::vector<uint8_t>& log = generalLogs[lbaLow];
    const size_t at = size_t{cylLow} * 512;
    ok = at + 512 <= log.size();
    if (ok) page.assign(log.begin() + static_cast<long>(at), log.begin() + static_cast<long>(at + 512));
    sector = &page;
  } else if (command == 0xEF) {
    ok = true;  // SET FEATURES: accepted
  }
  if (!ok) return CheckCondition(r, 0x0B, 0x00, 0x51, 0x04), true;
  if (sector) return Reply(r, *sector), true;
  r.status = 0;
  r.senseLength = 0;
  return true;
}

std::vector<uint8_t> LoadHexDump(const std::string& path) {
  std::ifstream in(path);
  std::vector<uint8_t> bytes;
  bool words = false;  // the header says when lines hold 16-bit words
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#' && line.find("16-bit") != std::string::npos) words = true;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line.substr(line.find(':') + 1));
    std::string field;
    while (fields >> field) {
      const unsigned long v = std::stoul(field, nullptr, 16);
      if (words) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
      } else {
        bytes.push_back(static_cast<uint8_t>(v));
      }
    }
  }
  return bytes;
}

}  // namespace kvx::test
