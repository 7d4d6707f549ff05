#include "jobs/profile_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

QJsonObject JsonReport(const ProfileResult& result) {
  QJsonArray profiles;
  for (const ProfileFigures& f : result.profiles) {
    profiles.append(QJsonObject{
        {"name", QString::fromLatin1(f.shape.name)},
        {"pattern", f.shape.pattern == ProfilePattern::kRandom ? "random" : "sequential"},
        {"operation", f.write ? "write" : "read"},
        {"block_bytes", static_cast<qint64>(f.shape.blockBytes)},
        {"queue_depth", static_cast<qint64>(f.shape.queueDepth)},
        {"threads", static_cast<qint64>(f.shape.threads)},
        {"bytes_per_s", f.bytesPerSecond},
        {"iops", f.iops},
        {"latency_us", QJsonObject{{"p50", f.latencyUs.p50},
                                   {"p99", f.latencyUs.p99},
                                   {"p999", f.latencyUs.p999},
                                   {"max", f.latencyUs.max}}},
        {"transfers", JsonCount(f.transfers)},
        {"seconds", f.seconds},
    });
  }
  return QJsonObject{
      {"model", JsonText(result.model)},
      {"target", JsonText(result.target)},
      {"on_file", result.onFile},
      {"set", JsonText(result.set)},
      {"span_bytes", JsonCount(result.spanBytes)},
      {"seconds_per_profile", result.secondsPerProfile},
      {"profiles", profiles},
  };
}

}  // namespace kvx
