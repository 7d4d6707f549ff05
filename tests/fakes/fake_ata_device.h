// A SCSI/ATA translation layer in memory: answers INQUIRY, READ CAPACITY
// and ATA PASS-THROUGH for IDENTIFY, SMART (with its logs and self-tests),
// READ LOG EXT and SET FEATURES from sectors a test supplies, and records
// every command it was sent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/disk_handle.h"

namespace kvx::test {

struct FakeAtaDevice {
  std::vector<uint8_t> inquiry;     // standard INQUIRY data (empty: INQUIRY fails)
  std::vector<uint8_t> readCap10;   // 8 bytes (empty: READ CAPACITY fails)
  std::vector<uint8_t> readCap16;   // 32 bytes (empty: refused)
  std::vector<uint8_t> identify;    // 512 bytes (empty: the ATA device aborts IDENTIFY)
  std::vector<uint8_t> smartValues;      // 512 bytes
  std::vector<uint8_t> smartThresholds;  // 512 bytes
  // SMART READ LOG answers by log address (one sector each); READ LOG EXT
  // answers by log address with its pages back to back. Absent: aborted.
  std::map<uint8_t, std::vector<uint8_t>> smartLogs;
  std::map<uint8_t, std::vector<uint8_t>> generalLogs;
  // The subcommands of every SMART EXECUTE OFF-LINE IMMEDIATE, accepted.
  std::vector<uint8_t> offlineSubcommands;
  bool acceptsPassThrough16 = true;      // false: ILLEGAL REQUEST for 0x85
  bool answersDevice1Only = false;       // IDENTIFY succeeds only with 0xB0

  struct Command {
    std::vector<uint8_t> cdb;
    DataDirection direction;
    uint32_t dataLength;
  };
  std::vector<Command> commands;

  // Plays the device for one request; always "sent".
  bool Answer(ScsiRequest& request);
};

// Reads a hex dump of the VM rig's golden format (byte lines "OFF: bb ..",
// or IDENTIFY word lines "IDX: wwww .." in little-endian words).
std::vector<uint8_t> LoadHexDump(const std::string& path);

}  // namespace kvx::test
