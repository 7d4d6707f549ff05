#include "disk/aam_commands.h"

#include <chrono>
#include <optional>
#include <thread>

#include "disk/ata_channel.h"
#include "disk/ata_identify.h"
#include "disk/ata_opcodes.h"

namespace kvx {
namespace {

constexpr int kWordAamEnabled = 86;
constexpr uint16_t kBitAamEnabled = 1u << 9;
constexpr int kWordAamLevels = 94;
constexpr auto kRescanSettle = std::chrono::milliseconds(100);

// A fresh IDENTIFY DEVICE word, or nothing when the command fails.
std::optional<uint16_t> IdentifyWordNow(const DriveRecord& record, int word) {
  SendCmdOutImage buffer{};
  if (!AtaDataInCommand(record.handle.get(), buffer, kAtaIdentifyDevice, record.ataDevice))
    return std::nullopt;
  return IdentifyWord(buffer.data() + kSendCmdDataOffset, word);
}

}  // namespace

bool AamIsEnabled(const DriveRecord& record) {
  if (record.featAam == FeatureFlag::kUnknown) return false;
  const std::optional<uint16_t> w86 = IdentifyWordNow(record, kWordAamEnabled);
  return w86 && (*w86 & kBitAamEnabled);
}

int AamReadLevels(const DriveRecord& record) {
  if (record.featAam == FeatureFlag::kUnknown) return 0;
  const std::optional<uint16_t> w94 = IdentifyWordNow(record, kWordAamLevels);
  return w94 ? int(*w94) : -1;
}

bool AamSetLevel(const DriveRecord& record, uint8_t level, DiskSystem& system) {
  const AtaRegisters regs{kFeatureEnableAam, level, 0, 0, 0,
                          AtaDeviceRegister(record.ataDevice), kAtaSetFeatures};
  if (!AtaPassThrough(record.handle.get(), AtaProtocol::NonData, regs, nullptr)) return false;
  const bool rescanned = system.RescanDevice(record.devicePath);
  std::this_thread::sleep_for(kRescanSettle);
  return rescanned;
}

}  // namespace kvx
