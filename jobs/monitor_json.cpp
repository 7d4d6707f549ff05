#include "jobs/monitor_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"

namespace kvx {

namespace {

// What moved over an interval and its rates, in bytes and operations.
void AddFigures(QJsonObject& object, const DiskCounters& delta, const IoRates& rates) {
  object["read_bytes"] = JsonCount(delta.sectorsRead * kDiskStatsSectorBytes);
  object["write_bytes"] = JsonCount(delta.sectorsWritten * kDiskStatsSectorBytes);
  object["reads"] = JsonCount(delta.readsCompleted);
  object["writes"] = JsonCount(delta.writesCompleted);
  object["read_bytes_per_s"] = static_cast<qint64>(rates.readBytes);
  object["write_bytes_per_s"] = static_cast<qint64>(rates.writeBytes);
  object["reads_per_s"] = static_cast<qint64>(rates.reads);
  object["writes_per_s"] = static_cast<qint64>(rates.writes);
}

QJsonObject DiskJson(const DiskSampleFigures& disk) {
  QJsonObject object{{"name", JsonText(disk.name)}};
  AddFigures(object, disk.delta, disk.rates);
  object["counters"] = QJsonObject{{"reads_completed", JsonCount(disk.counters.readsCompleted)},
                                   {"sectors_read", JsonCount(disk.counters.sectorsRead)},
                                   {"writes_completed", JsonCount(disk.counters.writesCompleted)},
                                   {"sectors_written", JsonCount(disk.counters.sectorsWritten)}};
  return object;
}

}  // namespace

QJsonObject JsonReport(const MonitorResult& result) {
  QJsonArray names;
  for (const std::string& name : result.names) names.append(JsonText(name));
  QJsonArray samples;
  for (const MonitorSample& sample : result.samples) {
    QJsonObject object{{"elapsed_ns", static_cast<qint64>(sample.timeNs - result.baselineNs)},
                       {"interval_ns", static_cast<qint64>(sample.intervalNs)}};
    AddFigures(object, sample.delta, sample.total);
    QJsonArray disks;
    for (const DiskSampleFigures& disk : sample.disks) disks.append(DiskJson(disk));
    object["disks"] = disks;
    samples.append(object);
  }
  return {{"all_disks", result.allDisks},
          {"disks", names},
          {"interval_ns", static_cast<qint64>(result.intervalNs)},
          {"read_peak_bytes_per_s", static_cast<qint64>(result.readPeak)},
          {"write_peak_bytes_per_s", static_cast<qint64>(result.writePeak)},
          {"samples", samples}};
}

}  // namespace kvx
