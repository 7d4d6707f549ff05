#include "jobs/info_json.h"

#include <QJsonArray>

#include "jobs/info_report.h"
#include "jobs/report_json.h"

namespace kvx {
namespace {

const char* FlagName(FeatureFlag flag) {
  switch (flag) {
    case FeatureFlag::kSupported: return "supported";
    case FeatureFlag::kNotSupported: return "not_supported";
    case FeatureFlag::kUnknown: break;
  }
  return "unknown";
}

// A text the drive did not give is null, not "".
QJsonValue TextOrNull(const std::string& text) {
  return text.empty() ? QJsonValue() : QJsonValue(JsonText(text));
}

QJsonObject VolumeJson(const InfoVolume& v) {
  return QJsonObject{
      {"path", JsonText(v.devicePath)},
      {"partition", v.partition},
      {"mount_point", TextOrNull(v.mountPoint)},
      {"file_system", JsonText(v.fileSystem)},
      {"label", JsonText(v.label)},
      {"serial", v.serial == 0 ? QJsonValue() : QJsonValue(static_cast<qint64>(v.serial))},
      {"size_bytes", JsonCount(v.sizeBytes)},
      {"total_bytes", v.spaceKnown ? JsonCount(v.totalBytes) : QJsonValue()},
      {"free_bytes", v.spaceKnown ? JsonCount(v.freeBytes) : QJsonValue()},
  };
}

}  // namespace

QJsonObject JsonReport(const InfoResult& result) {
  QJsonObject features;
  for (int i = 0; i < kInfoFeatureCount; ++i)
    features[kInfoFeatures[i].key] = FlagName(result.features[i]);
  QJsonArray volumes;
  for (const InfoVolume& v : result.volumes) volumes.append(VolumeJson(v));
  return QJsonObject{
      {"model", JsonText(result.model)},
      {"serial", JsonText(result.serial)},
      {"firmware", JsonText(result.firmware)},
      {"capacity_bytes", JsonCount(result.capacityBytes)},
      {"sector_count", JsonCount(result.sectorCount)},
      {"logical_sector_bytes", static_cast<qint64>(result.logicalSectorBytes)},
      {"buffer_bytes", result.bufferBytes == 0 ? QJsonValue() : QJsonValue(result.bufferBytes)},
      {"standard", TextOrNull(result.standard)},
      {"supported_mode", TextOrNull(result.supportedMode)},
      {"current_mode", TextOrNull(result.currentMode)},
      {"features", features},
      {"volumes", volumes},
      {"link", LinkJson(result.link)},
  };
}

}  // namespace kvx
