#include "disk/self_test.h"

#include <algorithm>
#include <vector>

#include "disk/ata_channel.h"
#include "disk/ata_identify.h"
#include "disk/ata_logs.h"
#include "disk/ata_opcodes.h"
#include "disk/nvme_logs.h"

namespace kvx {
namespace {

constexpr int kGplWord = 84;  // bit 5: the general purpose logging feature set
constexpr uint16_t kGplBit = 1 << 5;
// Enough for any drive's log 07h or 03h; more pages only hold older entries.
constexpr uint16_t kMaxLogPages = 16;
constexpr size_t kIdentifyControllerSize = 4096;

bool HasGeneralPurposeLogs(const DriveRecord& drive) {
  if (drive.feat48BitLba != FeatureFlag::kSupported) return false;
  SendCmdOutImage identify{};
  return AtaDataInCommand(drive.handle.get(), identify, kAtaIdentifyDevice, drive.ataDevice) &&
         (IdentifyWord(identify.data() + kSendCmdDataOffset, kGplWord) & kGplBit);
}

// The pages of a general purpose log, back to back; empty when the
// directory names none or a read fails.
std::vector<uint8_t> ReadGplLog(const DriveRecord& drive, const AtaSector& directory, uint8_t log) {
  const uint16_t pages = std::min(GplLogPages(directory.data(), log), kMaxLogPages);
  std::vector<uint8_t> data;
  for (uint16_t page = 0; page < pages; ++page) {
    AtaSector sector{};
    if (!ReadLogExt(drive.handle.get(), drive.ataDevice, log, static_cast<uint8_t>(page), sector))
      return {};
    data.insert(data.end(), sector.begin(), sector.end());
  }
  return data;
}

std::optional<AtaSector> ReadSmartLog(const DriveRecord& drive, uint8_t log) {
  AtaSector sector{};
  if (!SmartReadLog(drive.handle.get(), drive.ataDevice, log, sector)) return std::nullopt;
  return sector;
}

uint8_t AtaSubcommand(SelfTestCommand command) {
  switch (command) {
    case SelfTestCommand::kShort: return kSelfTestShort;
    case SelfTestCommand::kExtended: return kSelfTestExtended;
    case SelfTestCommand::kConveyance: return kSelfTestConveyance;
    case SelfTestCommand::kAbort: break;
  }
  return kSelfTestAbort;
}

// NVMe's self-test codes: 1 short, 2 extended, 0Fh abort; it has no conveyance test.
uint8_t NvmeCode(SelfTestCommand command) {
  switch (command) {
    case SelfTestCommand::kShort: return 0x1;
    case SelfTestCommand::kExtended: return 0x2;
    case SelfTestCommand::kConveyance: return 0x0;
    case SelfTestCommand::kAbort: break;
  }
  return 0xF;
}

}  // namespace

DriveLogs ReadAtaLogs(const DriveRecord& drive, const uint8_t* smartData) {
  DriveLogs logs;
  logs.queried = true;
  logs.support = AtaSelfTestSupport(smartData);
  logs.state = AtaSelfTestState(smartData);
  AtaSector directory{};
  const bool gpl = HasGeneralPurposeLogs(drive) &&
                   ReadLogExt(drive.handle.get(), drive.ataDevice, kLogDirectory, 0, directory);

  const std::vector<uint8_t> extSelfTests = gpl ? ReadGplLog(drive, directory, kLogExtSelfTest)
                                                : std::vector<uint8_t>{};
  if (!extSelfTests.empty()) {
    logs.selfTestLogRead = true;
    logs.selfTests = ParseAtaExtSelfTestLog(extSelfTests);
  } else if (AtaKeepsSelfTestLog(smartData)) {
    if (const auto sector = ReadSmartLog(drive, kLogSelfTest)) {
      logs.selfTestLogRead = true;
      logs.selfTests = ParseAtaSelfTestLog(sector->data());
    }
  }

  const std::vector<uint8_t> extErrors = gpl ? ReadGplLog(drive, directory, kLogExtComprehensiveError)
                                             : std::vector<uint8_t>{};
  if (!extErrors.empty()) {
    logs.errorLog = ParseAtaExtErrorLog(extErrors);
  } else if (AtaKeepsErrorLog(smartData)) {
    if (const auto sector = ReadSmartLog(drive, kLogSummaryError))
      logs.errorLog = ParseAtaSummaryErrorLog(sector->data());
  }
  return logs;
}

DriveLogs ReadNvmeLogs(const DriveRecord& drive) {
  DriveLogs logs;
  logs.queried = true;
  DiskHandle* handle = drive.handle.get();
  std::vector<uint8_t> controller(kIdentifyControllerSize);
  if (!handle || !handle->NvmeAdmin(NvmeAdminRead::IdentifyController, controller.data(),
                                    controller.size()))
    return logs;
  logs.support = NvmeSelfTestSupport(controller.data());
  std::vector<uint8_t> selfTests(kNvmeSelfTestLogSize);
  if (logs.support.any() &&
      handle->NvmeAdmin(NvmeAdminRead::SelfTestLog, selfTests.data(), selfTests.size())) {
    logs.state = ParseNvmeSelfTestState(selfTests.data());
    logs.selfTestLogRead = true;
    logs.selfTests = ParseNvmeSelfTestLog(selfTests.data());
  }
  const size_t entries = NvmeErrorLogEntries(controller.data());
  std::vector<uint8_t> errors(entries * kNvmeErrorEntrySize);
  if (handle->NvmeAdmin(NvmeAdminRead::ErrorLog, errors.data(), errors.size()))
    logs.errorLog = ParseNvmeErrorLog(errors.data(), entries);
  return logs;
}

bool ReadSelfTestState(const DriveRecord& drive, SelfTestState& state) {
  if (!drive.handle) return false;
  if (drive.nvme) {
    std::vector<uint8_t> log(kNvmeSelfTestLogSize);
    if (!drive.handle->NvmeAdmin(NvmeAdminRead::SelfTestLog, log.data(), log.size())) return false;
    state = ParseNvmeSelfTestState(log.data());
    return true;
  }
  SendCmdOutImage values{};
  if (!SmartReadAttributeValues(drive.handle.get(), values, drive.ataDevice)) return false;
  state = AtaSelfTestState(values.data() + kSendCmdDataOffset);
  return true;
}

bool SendSelfTestCommand(const DriveRecord& drive, SelfTestCommand command) {
  if (!drive.handle) return false;
  if (drive.nvme) {
    const uint8_t code = NvmeCode(command);
    return code != 0 && drive.handle->NvmeDeviceSelfTest(code);
  }
  return SmartExecuteOffline(drive.handle.get(), drive.ataDevice, AtaSubcommand(command));
}

}  // namespace kvx
