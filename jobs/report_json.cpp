#include "jobs/report_json.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cstring>

#include "jobs/link_ceiling.h"

namespace kvx {

QString IsoUtc(WallClock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC)
      .toString(Qt::ISODateWithMs);
}

QString JsonText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject LinkJson(const BusLink& link) {
  QJsonObject json{
      {"bus", BusKindName(link.kind)},
      {"speed", link.speed.empty() ? QJsonValue() : QJsonValue(JsonText(link.speed))},
      {"ceiling_bytes_per_s",
       link.ceilingBytesPerSecond > 0 ? QJsonValue(link.ceilingBytesPerSecond) : QJsonValue()},
  };
  if (link.kind == BusKind::kPcie) json["lanes"] = link.lanes;
  return json;
}

QJsonObject DeviceJson(const DriveRecord& drive) {
  QJsonArray volumes;
  for (const VolumeEntry& v : drive.volumes) {
    volumes.append(QJsonObject{
        {"path", JsonText(v.devicePath)},
        {"partition", v.partitionNumber},
        {"mount_point", v.mountPoint.empty() ? QJsonValue() : QJsonValue(JsonText(v.mountPoint))},
        {"file_system", JsonText(v.fileSystem)},
        {"size_bytes", JsonCount(static_cast<uint64_t>(v.sizeMiB) << 20)},
        {"label", JsonText(v.label)},
    });
  }
  return QJsonObject{
      {"path", JsonText(drive.devicePath)},
      {"model", JsonText(drive.model)},
      {"serial", JsonText(drive.serial)},
      {"firmware", JsonText(drive.firmware)},
      {"size_bytes", JsonCount(drive.sectorCount * drive.bytesPerSector)},
      {"logical_sector_bytes", static_cast<qint64>(drive.bytesPerSector)},
      {"volumes", volumes},
      {"link", LinkJson(drive.link)},
  };
}

QJsonObject ReportDocument(const ReportFrame& frame, QJsonObject result) {
  QJsonObject document{
      {"schema", JsonText(kReportSchema)},
      {"program", QJsonObject{{"name", JsonText(frame.program)}, {"version", KVX_VERSION}}},
      {"test", JsonText(frame.test)},
      {"started", IsoUtc(frame.started)},
      {"ended", IsoUtc(frame.ended)},
      {"outcome", JsonText(frame.outcome)},
      {"result", result},
  };
  if (frame.drive) document["device"] = DeviceJson(*frame.drive);
  if (frame.outcome == "failed" || frame.errnum != 0 || !frame.errorContext.empty()) {
    document["error"] = QJsonObject{
        {"errno", frame.errnum},
        {"message", frame.errnum ? QString::fromLocal8Bit(std::strerror(frame.errnum)) : QString()},
        {"context", JsonText(frame.errorContext)},
    };
  }
  return document;
}

std::string JsonBytes(const QJsonObject& document) {
  return QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace kvx
