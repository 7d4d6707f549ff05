#include "jobs/file_bench_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

namespace {

// A measured direction's figure, null for one not measured.
QJsonValue Measured(double seconds, double value) {
  return seconds > 0 ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QJsonObject JsonReport(const FileBenchResult& result) {
  QJsonArray sizes;
  for (const FileBenchSize& size : result.sizes) {
    sizes.append(QJsonObject{
        {"bytes", JsonCount(static_cast<uint64_t>(size.bytes))},
        {"write_seconds", Measured(size.writeSeconds, size.writeSeconds)},
        {"write_bytes_per_s", Measured(size.writeSeconds, size.writeBytesPerSecond)},
        {"read_seconds", Measured(size.readSeconds, size.readSeconds)},
        {"read_bytes_per_s", Measured(size.readSeconds, size.readBytesPerSecond)},
    });
  }
  return {
      {"mount_point", JsonText(result.mountPoint)},
      {"file_size_bytes", JsonCount(static_cast<uint64_t>(result.fileSizeBytes))},
      {"delay_seconds", result.delaySeconds},
      {"minimum_seconds", result.minimumSeconds},
      {"sizes", sizes},
  };
}

}  // namespace kvx
