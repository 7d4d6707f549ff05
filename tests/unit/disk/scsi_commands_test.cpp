#include "disk/scsi_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "disk/ata_channel.h"
#include "tests/fakes/fake_disk.h"

namespace kvx {
namespace {

TEST(ScsiCommands, CdbLengthByGroup) {
  struct Case {
    uint8_t opcode, length;
  } cases[] = {{0x00, 6}, {0x12, 6}, {0x1F, 6}, {0x20, 10}, {0x25, 10}, {0x5F, 10},
               {0x60, 12}, {0x85, 16}, {0x9E, 16}, {0xA0, 12}, {0xA1, 12}, {0xFF, 12}};
  for (const Case& c : cases) EXPECT_EQ(c.length, CdbLengthForOpcode(c.opcode)) << int(c.opcode);
}

TEST(ScsiCommands, DirectionTableHasExactlyTheWritingCommands) {
  const std::vector<int> out = {0x04, 0x0A, 0x15, 0x1D, 0x2A, 0x3B, 0x54, 0x55,
                                0x5D, 0xAA, 0xB6, 0xBF, 0xF2, 0xF9, 0xFC};
  int outCount = 0;
  for (int op = 0; op < 256; ++op) {
    const bool isOut = DirectionForOpcode(uint8_t(op)) == DataDirection::ToDevice;
    outCount += isOut;
    if (!isOut) {
      EXPECT_EQ(DataDirection::FromDevice, DirectionForOpcode(uint8_t(op)));
    }
  }
  EXPECT_EQ(15, outCount);
  for (int op : out) EXPECT_EQ(DataDirection::ToDevice, DirectionForOpcode(uint8_t(op)));
}

TEST(ScsiCommands, AtaPassThroughBytes) {
  const AtaRegisters smartRead{0xD0, 1, 1, 0x4F, 0xC2, 0xA0, 0xB0};
  const std::array<uint8_t, 16> c16{0x85, 0x08, 0x0E, 0, 0xD0, 0, 1, 0, 1, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0};
  EXPECT_EQ(c16, BuildAtaPassThrough16(AtaProtocol::PioDataIn, smartRead, false));
  const std::array<uint8_t, 12> c12{0xA1, 0x08, 0x0E, 0xD0, 1, 1, 0x4F, 0xC2, 0xA0, 0xB0, 0, 0};
  EXPECT_EQ(c12, BuildAtaPassThrough12(AtaProtocol::PioDataIn, smartRead, false));

  const AtaRegisters setFeatures{0x42, 0x80, 0, 0, 0, 0xA0, 0xEF};
  const auto nd = BuildAtaPassThrough16(AtaProtocol::NonData, setFeatures, true);
  EXPECT_EQ(0x06, nd[1]);
  EXPECT_EQ(0x20, nd[2]);  // CK_COND, no transfer
  EXPECT_EQ(0x42, nd[4]);
  EXPECT_EQ(0x80, nd[6]);
  EXPECT_EQ(0xEF, nd[14]);
}

TEST(ScsiCommands, SenseInBothFormats) {
  // Descriptor format: ABORTED COMMAND with an ATA Status Return descriptor.
  const uint8_t descriptor[] = {0x72, 0x0B, 0x00, 0x00, 0, 0, 0, 14, 0x09, 0x0C, 0x00, 0x04,
                                0x00, 0x80, 0x00, 0x11, 0x00, 0x4F, 0x00, 0xC2, 0xA0, 0x51};
  SenseInfo d = DecodeSense(descriptor, sizeof descriptor);
  EXPECT_TRUE(d.valid);
  EXPECT_EQ(0x0B, d.key);
  ASSERT_TRUE(d.hasAtaRegisters);
  EXPECT_EQ(0x51, d.ataStatus);
  EXPECT_EQ(0x04, d.ataError);
  EXPECT_EQ(0x80, d.ataRegisters.sectorCount);
  EXPECT_EQ(0x11, d.ataRegisters.sectorNumber);
  EXPECT_EQ(0x4F, d.ataRegisters.cylLow);
  EXPECT_EQ(0xC2, d.ataRegisters.cylHigh);
  EXPECT_EQ(0xA0, d.ataRegisters.device);

  // Fixed format: registers returned on request (0x00/0x1D).
  uint8_t fixed[18] = {0xF0, 0, 0x01, 0x00, 0x50, 0xA0, 0x80, 10, 0, 0x11, 0x4F, 0xC2, 0x00, 0x1D};
  SenseInfo f = DecodeSense(fixed, sizeof fixed);
  EXPECT_EQ(0x01, f.key);
  ASSERT_TRUE(f.hasAtaRegisters);
  EXPECT_EQ(0x50, f.ataStatus);
  EXPECT_EQ(0x80, f.ataRegisters.sectorCount);
  EXPECT_EQ(0x4F, f.ataRegisters.cylLow);

  // Fixed format ILLEGAL REQUEST, invalid opcode: no registers.
  uint8_t illegal[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00};
  SenseInfo i = DecodeSense(illegal, sizeof illegal);
  EXPECT_EQ(kSenseIllegalRequest, i.key);
  EXPECT_EQ(0x20, i.asc);
  EXPECT_FALSE(i.hasAtaRegisters);

  EXPECT_FALSE(DecodeSense(illegal, 1).valid);
  const uint8_t unknown[4] = {0x7F, 5, 0, 0};
  EXPECT_FALSE(DecodeSense(unknown, 4).valid);
  // A descriptor length that runs past the data is not followed.
  const uint8_t truncated[] = {0x72, 0x0B, 0, 0, 0, 0, 0, 40, 0x09, 0x0C, 0, 4};
  EXPECT_FALSE(DecodeSense(truncated, sizeof truncated).hasAtaRegisters);
}

TEST(ScsiPassThrough, ResultsAndClearedBuffer) {
  test::FakeDisk disk(1, 512);
  uint8_t status = 0;
  bool sent = true;
  ScsiRequest seen;
  disk.scsiResponder = [&](ScsiRequest& r) {
    seen = r;
    r.status = status;
    return sent;
  };
  uint8_t data[8];
  std::fill(std::begin(data), std::end(data), 0xEE);
  const uint8_t rc[10] = {0x25};
  EXPECT_EQ(1, ScsiPassThrough(&disk, rc, data, 8));
  EXPECT_EQ(0, data[0]);  // cleared before the request
  EXPECT_EQ(10, seen.cdbLength);
  EXPECT_EQ(DataDirection::FromDevice, seen.direction);
  EXPECT_EQ(108000u * 1000u, seen.timeoutMs);
  status = 2;
  EXPECT_EQ(2, ScsiPassThrough(&disk, rc, data, 8));
  sent = false;
  EXPECT_EQ(-1, ScsiPassThrough(&disk, rc, data, 8));
  // A transport failure with a GOOD status is no success.
  sent = true;
  status = 0;
  disk.scsiResponder = [](ScsiRequest& r) {
    r.hostStatus = 0x01;
    return true;
  };
  EXPECT_EQ(-1, ScsiPassThrough(&disk, rc, data, 8));
}

TEST(AtaPassThrough, ErrorBitInReturnedRegistersIsAFailure) {
  test::FakeDisk disk(1, 512);
  uint8_t ataStatus = 0x50;
  disk.scsiResponder = [&](ScsiRequest& r) {
    r.status = 2;
    r.sense = {0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 14, 0x09, 0x0C, 0, 0, 0, 0x80};
    r.sense[21] = ataStatus;
    r.senseLength = 22;
    return true;
  };
  AtaRegisters out;
  const AtaRegisters regs{0x42, 0x80, 0, 0, 0, 0xA0, 0xEF};
  EXPECT_TRUE(AtaPassThrough(&disk, AtaProtocol::NonData, regs, nullptr, &out));
  EXPECT_EQ(0x50, out.command);
  EXPECT_EQ(0x80, out.sectorCount);
  ataStatus = 0x51;
  EXPECT_FALSE(AtaPassThrough(&disk, AtaProtocol::NonData, regs, nullptr, &out));
  EXPECT_FALSE(AtaPassThrough(nullptr, AtaProtocol::NonData, regs, nullptr));
}

}  // namespace
}  // namespace kvx
