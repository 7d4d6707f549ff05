#include "jobs/info_report.h"

#include <cstdio>

#include "disk/ata_identify.h"
#include "jobs/link_ceiling.h"
#include "text/gbk_text.h"
#include "text/number_text.h"
#include "text/report_text.h"

namespace kvx {
namespace {

constexpr int32_t kKiB = 1024;
constexpr int32_t kMiB = 1024 * 1024;
constexpr uint64_t kMegabyteFormLimit = uint64_t{1} << 30;  // 1 GiB, the largest size in MB
constexpr double kGibibyte = 1073741824.0;
constexpr size_t kHeadingWidth = 14;  // heading and blanks, in GBK bytes
constexpr size_t kCellTextMax = 99;   // bytes of a cell the report takes

std::string Mebibytes(uint64_t mib) { return std::to_string(mib) + " MB"; }

std::string SerialText(uint32_t serial) {
  if (serial == 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFF);
  return text;
}

// 100 - free * 100 / total in whole MiB; a volume too small to have a whole MiB has no share.
std::string UsedShareText(uint64_t totalMiB, uint64_t freeMiB) {
  if (totalMiB == 0) return "n/a";
  const double used = 100.0 - static_cast<double>(freeMiB) * 100.0 / static_cast<double>(totalMiB);
  return FixedText(used, 0) + "%";
}

std::string Report(const std::string& model, const std::array<FeatureFlag, kInfoFeatureCount>& features,
                   const InfoTexts& texts, const std::vector<VolumeRowTexts>& rows) {
  std::string r = ReportTitle(model, "Information");
  const std::pair<const char*, const std::string*> values[] = {
      {"Firmware version : ", &texts.firmware}, {"Serial number    : ", &texts.serial},
      {"Capacity         : ", &texts.capacity}, {"Buffer size      : ", &texts.buffer},
      {"Standard         : ", &texts.standard}, {"Supported mode   : ", &texts.supported},
      {"Current mode     : ", &texts.current},
  };
  for (const auto& [label, value] : values) AppendReportLine(r, {label, *value});
  AppendReportLine(r);
  for (int i = 0; i < kInfoFeatureCount; ++i)
    AppendReportLine(r, {kInfoFeatures[i].reportLabel,
                         features[i] == FeatureFlag::kSupported ? "yes" : "no"});
  AppendReportLine(r);
  for (const VolumeRowTexts& row : rows) {
    for (int c = 0; c < kVolumeColumnCount; ++c)
      AppendReportLine(r, {PadToGbkWidth(kVolumeColumns[c].heading, kHeadingWidth), ": ",
                           CutToGbkWidth(row[c], kCellTextMax)});
    AppendReportLine(r);
  }
  if (!texts.link.empty()) AppendReportLine(r, {"Link             : ", texts.link});
  return r;
}

}  // namespace

const std::array<InfoFeature, kInfoFeatureCount> kInfoFeatures = {{
    {"S.M.A.R.T", "S.M.A.R.T                    : ", "smart", &DriveRecord::featSmart},
    {KVX_TRANSLATE_NOOP("kvx", "48位寻址"), "48-bit Address               : ", "lba48", &DriveRecord::feat48BitLba},
    {KVX_TRANSLATE_NOOP("kvx", "预先读取"), "Read Look-Ahead              : ", "read_look_ahead", &DriveRecord::featLookAhead},
    {KVX_TRANSLATE_NOOP("kvx", "写入缓存"), "Write Cache                  : ", "write_cache", &DriveRecord::featWriteCache},
    {KVX_TRANSLATE_NOOP("kvx", "主保护区域"), "Host Protected Area          : ", "host_protected_area", &DriveRecord::featHpa},
    {KVX_TRANSLATE_NOOP("kvx", "设备配置覆盖"), "Device Configuration Overlay : ", "device_configuration_overlay", &DriveRecord::featDco},
    {KVX_TRANSLATE_NOOP("kvx", "固件升级"), "Firmware Upgradable          : ", "firmware_upgradable", &DriveRecord::featMicrocode},
    {KVX_TRANSLATE_NOOP("kvx", "自动噪音管理"), "Automatic Acoustic Management: ", "automatic_acoustic_management", &DriveRecord::featAam},
    {KVX_TRANSLATE_NOOP("kvx", "电源管理"), "Power Management             : ", "power_management", &DriveRecord::featPowerMgmt},
    {KVX_TRANSLATE_NOOP("kvx", "高级电源管理"), "Advanced Power Management    : ", "advanced_power_management", &DriveRecord::featApm},
    {KVX_TRANSLATE_NOOP("kvx", "接口电源管理"), "Interface Power Management   : ", "interface_power_management", &DriveRecord::featHipm},
    {KVX_TRANSLATE_NOOP("kvx", "待机时通电"), "Power-up in Standby          : ", "power_up_in_standby", &DriveRecord::featPuis},
    {KVX_TRANSLATE_NOOP("kvx", "安全模式"), "Security Mode                : ", "security_mode", &DriveRecord::featSecurity},
    {KVX_TRANSLATE_NOOP("kvx", "原生指令序列 (NCQ)"), "Native Command Queuing (NCQ) : ", "native_command_queuing", &DriveRecord::featNcq},
}};

const std::array<VolumeColumn, kVolumeColumnCount> kVolumeColumns = {{
    {KVX_TRANSLATE_NOOP("kvx", "卷标"), ColumnAlign::Left, 120},
    {KVX_TRANSLATE_NOOP("kvx", "容量"), ColumnAlign::Right, 75},
    {KVX_TRANSLATE_NOOP("kvx", "剩余"), ColumnAlign::Right, 75},
    {KVX_TRANSLATE_NOOP("kvx", "占用"), ColumnAlign::Right, 55},
    {KVX_TRANSLATE_NOOP("kvx", "文件系统"), ColumnAlign::Centre, 70},
    {KVX_TRANSLATE_NOOP("kvx", "序列号"), ColumnAlign::Centre, 70},
}};

std::string BufferText(int32_t bufferBytes, Wording wording) {
  if (bufferBytes == 0) return "n/a";
  if (bufferBytes % kKiB != 0)
    return std::to_string(bufferBytes) + " " + wording(KVX_TRANSLATE_NOOP("kvx", "字节"));
  if (bufferBytes % kMiB != 0) return std::to_string(bufferBytes / kKiB) + " KB";
  return std::to_string(bufferBytes / kMiB) + " MB";
}

std::string CapacityText(uint64_t sectorCount, uint32_t bytesPerSector) {
  const uint64_t bytes = sectorCount * bytesPerSector;
  const double size = static_cast<double>(bytes);
  if (bytes <= kMegabyteFormLimit)
    return std::to_string(bytes >> 20) + " MB (~" + FixedText(size / 1e6, 1) + " MB)";
  return FixedText(size / kGibibyte, 1) + " GB (~" + FixedText(size / 1e9, 1) + " GB)";
}

InfoTexts InfoTextsOf(const InfoResult& result, Wording wording) {
  // An NVMe drive's link text has no mode numbers and needs no translation.
  const auto mode = [wording](TransferMode numbers, const std::string& text) {
    return numbers.kind == TransferModeKind::kNone ? text : TransferModeText(numbers, wording);
  };
  return {result.firmware,
          result.serial,
          CapacityText(result.sectorCount, result.logicalSectorBytes),
          BufferText(result.bufferBytes, wording),
          result.standard,
          mode(result.supportedTransfer, result.supportedMode),
          mode(result.currentTransfer, result.currentMode),
          result.link.kind == BusKind::kUnknown ? std::string() : BusLinkText(result.link)};
}

InfoTexts BuildInfoTexts(const DriveRecord& record) {
  return InfoTextsOf(InfoResultOf(record, nullptr));
}

VolumeRowTexts VolumeRowOf(const InfoVolume& volume) {
  VolumeRowTexts row;
  // A one-byte label stands right before the bracket, a longer one a blank apart.
  std::string name = volume.label;
  if (name.size() > 1) name += ' ';
  row[0] = volume.mountPoint.empty() ? name : name + "(" + volume.mountPoint + ")";
  if (volume.sizeBytes >> 20 > 0) row[1] = Mebibytes(volume.sizeBytes >> 20);
  if (!volume.mountPoint.empty() && volume.spaceKnown) {
    row[1] = Mebibytes(volume.totalBytes >> 20);
    row[2] = Mebibytes(volume.freeBytes >> 20);
    row[3] = UsedShareText(volume.totalBytes >> 20, volume.freeBytes >> 20);
  }
  row[4] = volume.fileSystem;
  row[5] = SerialText(volume.serial);
  return row;
}

VolumeRowTexts BuildVolumeRow(const VolumeEntry& volume, const std::optional<VolumeSpace>& space) {
  InfoVolume v = InfoVolumeOf(volume, nullptr);
  if (space) {
    v.spaceKnown = true;
    v.totalBytes = static_cast<uint64_t>(space->totalMiB) << 20;
    v.freeBytes = static_cast<uint64_t>(space->freeMiB) << 20;
  }
  return VolumeRowOf(v);
}

std::string InfoReport(const DriveRecord& record, const InfoTexts& texts,
                       const std::vector<VolumeRowTexts>& rows) {
  return Report(record.model, InfoResultOf(record, nullptr).features, texts, rows);
}

std::string TextReport(const InfoResult& result) {
  std::vector<VolumeRowTexts> rows;
  for (const InfoVolume& v : result.volumes) rows.push_back(VolumeRowOf(v));
  return Report(result.model, result.features, InfoTextsOf(result), rows);
}

}  // namespace kvx
