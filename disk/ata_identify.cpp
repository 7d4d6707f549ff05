#include "disk/ata_identify.h"

#include <algorithm>
#include <cstdint>

#include "disk/ata_channel.h"
#include "disk/ata_opcodes.h"
#include "disk/nvme_identify.h"
#include "disk/scsi_opcodes.h"

namespace kvx {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint64_t BigEndian64(const uint8_t* p) {
  return (uint64_t{BigEndian32(p)} << 32) | BigEndian32(p + 4);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the sector I/O can use a capacity: sectors of a size the block
// layer reads directly (a power of two from 512 to 4096 bytes; the
// transfer buffers are sized by it), and every byte offset of the disk
// within the 63 bits of a file offset.
bool UsableCapacity(uint64_t sectorCount, uint32_t bytesPerSector) {
  const bool sectorSize = bytesPerSector >= 512 && bytesPerSector <= 4096 &&
                          (bytesPerSector & (bytesPerSector - 1)) == 0;
  return sectorCount != 0 && sectorSize &&
         sectorCount <= static_cast<uint64_t>(INT64_MAX) / bytesPerSector;
}

bool ReadCapacity(DiskHandle* handle, DriveRecord& record) {
  uint8_t cdb10[10] = {kScsiReadCapacity10};
  uint8_t data[32];
  if (ScsiPassThrough(handle, cdb10, data, 8) != 1) return false;
  const uint32_t lastBlock = BigEndian32(data);
  const uint64_t sectorCount = uint64_t{lastBlock} + 1;
  const uint32_t bytesPerSector = BigEndian32(data + 4);
  if (!UsableCapacity(sectorCount, bytesPerSector)) return false;
  record.sectorCount = sectorCount;
  record.bytesPerSector = bytesPerSector;
  if (lastBlock != 0xFFFFFFFFu) return true;
  // Too large for ten bytes: READ CAPACITY (16) has the real size. An
  // answer it cannot be (the last LBA all ones wraps the count to 0) is
  // taken as no answer.
  uint8_t cdb16[16] = {kScsiServiceActionIn16, kServiceActionReadCapacity16};
  cdb16[13] = sizeof data;
  if (ScsiPassThrough(handle, cdb16, data, sizeof data) != 1) return true;
  const uint64_t sectorCount16 = BigEndian64(data) + 1;
  const uint32_t bytesPerSector16 = BigEndian32(data + 8);
  if (!UsableCapacity(sectorCount16, bytesPerSector16)) return true;
  record.sectorCount = sectorCount16;
  record.bytesPerSector = bytesPerSector16;
  return true;
}

bool Bit(uint16_t word, int bit) { return (word >> bit) & 1; }
FeatureFlag Flag(uint16_t word, int bit) {
  return Bit(word, bit) ? FeatureFlag::kSupported : FeatureFlag::kNotSupported;
}

std::string StandardText(uint16_t word80, uint16_t word76) {
  std::string text;
  if (word80 != 0 && word80 != 0xFFFF) {
    int version = 0;
    for (int bit = 1; bit <= 14; ++bit)
      if (Bit(word80, bit)) version = bit;
    text = "ATA/ATAPI-" + std::to_string(version);
  }
  if (Bit(word76, 2))
    text += " - SATA II";
  else if (Bit(word76, 1))
    text += " - SATA I";
  return text;
}

// Highest supported mode: counts up from bit 1 while bits are set.
int SupportedMode(uint16_t word) {
  int n = 1;
  while (n < 8 && Bit(word, n)) ++n;
  return n - 1;
}

// Selected mode from the high byte; -1 for none or mode 0.
int SelectedMode(uint16_t word) {
  for (int bit = 15; bit >= 9; --bit)
    if (Bit(word, bit)) return bit - 8;
  return -1;
}

void ApplyModes(DriveRecord& record, const uint8_t* sector) {
  struct Source {
    int word;
    TransferModeKind kind;
  };
  static constexpr Source kSources[] = {{88, TransferModeKind::kUltraDma},
                                        {63, TransferModeKind::kMultiwordDma},
                                        {62, TransferModeKind::kSingleDma},
                                        {64, TransferModeKind::kPio}};
  for (const Source& source : kSources) {
    const uint16_t word = IdentifyWord(sector, source.word);
    if ((word & 0xFF) == 0) continue;
    if (source.kind == TransferModeKind::kPio) {
      // Word 64 bit 0 is PIO mode 3, bit 1 mode 4: the count starts at 3.
      record.supportedMode = {source.kind, SupportedMode(word) + 3};
    } else {
      record.supportedMode = {source.kind, SupportedMode(word)};
      const int selected = SelectedMode(word);
      if (selected > 0) record.currentMode = {source.kind, selected};
    }
    break;
  }
  record.supportedModeText = TransferModeText(record.supportedMode);
  record.currentModeText = TransferModeText(record.currentMode);
}

}  // namespace

std::string TransferModeText(TransferMode mode, Wording wording) {
  // Indexed by TransferModeKind.
  static constexpr const char* kWords[] = {
      "", KVX_TRANSLATE_NOOP("kvx", "UDMA 模式"), KVX_TRANSLATE_NOOP("kvx", "Multiword DMA 模式"),
      KVX_TRANSLATE_NOOP("kvx", "DMA 模式"), KVX_TRANSLATE_NOOP("kvx", "PIO 模式")};
  // Ultra ATA rate per Ultra DMA mode; mode 7 is the 167 MB/s mode.
  static constexpr int kUltraAta[] = {16, 25, 33, 44, 66, 100, 133, 167};
  if (mode.kind == TransferModeKind::kNone) return {};
  std::string text = wording(kWords[static_cast<int>(mode.kind)]) + " " + std::to_string(mode.number);
  if (mode.kind == TransferModeKind::kUltraDma)
    text += " (Ultra ATA/" + std::to_string(kUltraAta[mode.number]) + ")";
  return text;
}

// Cuts trailing blanks, then ends the text at its first NUL, as a
// zero-terminated copy of the field would.
std::string FieldText(const char* bytes, size_t length, size_t limit) {
  std::string text(bytes, length);
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  text.erase(std::min(text.find('\0'), text.size()));
  return text.substr(0, limit);
}

uint16_t IdentifyWord(const uint8_t* sector, int word) {
  return static_cast<uint16_t>(sector[2 * word] | (sector[2 * word + 1] << 8));
}

std::string IdentifyString(const uint8_t* sector, int firstWord, int chars) {
  std::string text(chars, ' ');
  for (int i = 0; i < chars; ++i) {
    const uint16_t word = IdentifyWord(sector, firstWord + i / 2);
    text[i] = static_cast<char>(i % 2 == 0 ? word >> 8 : word & 0xFF);
  }
  return FieldText(text.data(), text.size(), text.size());
}

bool QueryDeviceIdentity(DriveRecord& record) {
  DiskHandle* handle = record.handle.get();
  const uint8_t inquiry[6] = {kScsiInquiry, 0, 0, 0, 0x40, 0};
  uint8_t data[64];
  if (ScsiPassThrough(handle, inquiry, data, sizeof data) == 1) {
    record.model = FieldText(reinterpret_cast<const char*>(data + 8), 24, kModelMax);
    record.firmware = FieldText(reinterpret_cast<const char*>(data + 32), 4, kFirmwareMax);
    return ReadCapacity(handle, record);
  }
  DeviceProperties properties;
  if (!handle->QueryProperties(properties) || properties.logicalBlockSize == 0 ||
      properties.sizeBytes > static_cast<uint64_t>(INT64_MAX))
    return false;
  record.model = (properties.vendor + properties.product).substr(0, kModelMax);
  // A device with no identity at all (a loop device) goes by its name.
  if (record.model.empty()) record.model = BaseName(handle->Path()).substr(0, kModelMax);
  record.firmware = properties.revision.substr(0, kFirmwareMax);
  record.sectorCount = properties.sizeBytes / properties.logicalBlockSize;
  record.bytesPerSector = properties.logicalBlockSize;
  return true;
}

void ApplyIdentifyData(DriveRecord& record, const uint8_t* sector) {
  record.firmware = IdentifyString(sector, 23, 8);
  record.serial = IdentifyString(sector, 10, 20);
  // The SATA layer's INQUIRY gives "ATA" and a cut model; IDENTIFY has it whole.
  const std::string model = IdentifyString(sector, 27, 40);
  if (!model.empty()) record.model = model.substr(0, kModelMax);
  record.bufferBytes = IdentifyWord(sector, 21) * 512;

  const uint16_t w76 = IdentifyWord(sector, 76);
  const uint16_t w82 = IdentifyWord(sector, 82);
  const uint16_t w83 = IdentifyWord(sector, 83);
  record.featSmart = Flag(w82, 0);
  record.feat48BitLba = Flag(w83, 10);
  record.featWriteCache = Flag(w82, 5);
  record.featHpa = Flag(w82, 10);
  record.featDco = Flag(w83, 11);
  record.featAam = Flag(w83, 9);
  record.featPowerMgmt = Flag(w82, 3);
  record.featApm = Flag(w83, 3);
  record.featPuis = Flag(w83, 5);
  record.featSecurity = Flag(w82, 1);
  record.featLookAhead = Flag(w82, 6);
  record.featMicrocode = Flag(w83, 0);
  record.featNcq = Flag(w76, 8);
  record.featHipm = Flag(w76, 9);

  record.standardText = StandardText(IdentifyWord(sector, 80), w76);
  record.supportedMode = record.currentMode = {};
  ApplyModes(record, sector);
}

bool IdentifyDrive(DriveRecord& record) {
  if (!record.handle) return false;
  if (!QueryDeviceIdentity(record)) return false;
  if (!record.handle->AcceptsScsiCommands()) {
    IdentifyNvmeDrive(record);
    return true;
  }
  SendCmdOutImage buffer{};
  for (int device = 0; device <= 1; ++device) {
    if (AtaDataInCommand(record.handle.get(), buffer, kAtaIdentifyDevice, device)) {
      record.ataDevice = device;
      ApplyIdentifyData(record, buffer.data() + kSendCmdDataOffset);
      return true;
    }
  }
  return true;
}

}  // namespace kvx
