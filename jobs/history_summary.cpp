#include "jobs/history_summary.h"

#include <QDateTime>
#include <QJsonArray>

#include <utility>

namespace kvx {

namespace {

// A figure of the document, when it holds a number there.
void Take(std::map<std::string, double>& summary, const char* name, const QJsonValue& value) {
  if (value.isDouble()) summary[name] = value.toDouble();
}

// A counter that may be written as text when it is beyond 2^63.
std::optional<int64_t> Count(const QJsonValue& value) {
  if (value.isDouble()) return static_cast<int64_t>(value.toDouble());
  if (value.isString()) {
    bool ok = false;
    const qlonglong n = value.toString().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

std::string Settings(const std::string& test, const QJsonObject& r) {
  const auto number = [&](const char* key) {
    return std::to_string(static_cast<long long>(r.value(key).toDouble()));
  };
  const auto flag = [&](const char* key) { return r.value(key).toBool() ? "1" : "0"; };
  if (test == "bench") {
    if (r.contains("profiles")) return "set=" + r.value("set").toString().toStdString();
    return "mode=" + r.value("mode").toString().toStdString() + " block_bytes=" + number("block_bytes");
  }
  if (test == "scan")
    return std::string("quick=") + flag("quick") + " fast=" + flag("fast") +
           " blocks=" + number("blocks_total");
  if (test == "filebench") return "file_size_bytes=" + number("file_size_bytes");
  if (test == "erase") return "method=" + r.value("method").toString().toStdString();
  return {};
}

void Summarize(const std::string& test, const QJsonObject& r, std::map<std::string, double>& s) {
  if (test == "bench") {
    const QJsonObject transfer = r.value("transfer").toObject();
    Take(s, "average_bytes_per_s", transfer.value("average_bytes_per_s"));
    Take(s, "minimum_bytes_per_s", transfer.value("minimum_bytes_per_s"));
    Take(s, "maximum_bytes_per_s", transfer.value("maximum_bytes_per_s"));
    Take(s, "burst_bytes_per_s", r.value("burst_bytes_per_s"));
    Take(s, "access_us", r.value("access").toObject().value("average_us"));
  } else if (test == "scan") {
    Take(s, "blocks_damaged", r.value("blocks_damaged"));
    Take(s, "blocks_done", r.value("blocks_done"));
    Take(s, "blocks_total", r.value("blocks_total"));
  } else if (test == "health") {
    Take(s, "temperature_celsius", r.value("temperature_celsius"));
    Take(s, "power_on_hours", r.value("power_on_hours"));
    const QString verdict = r.value("verdict").toString();
    // ok 0, warning 1, failing 2; an unknown verdict is no figure.
    if (verdict == "ok") s["verdict"] = 0;
    if (verdict == "warning") s["verdict"] = 1;
    if (verdict == "failing") s["verdict"] = 2;
  } else if (test == "filebench") {
    double read = 0, write = 0;
    for (const QJsonValue& size : r.value("sizes").toArray()) {
      read = std::max(read, size.toObject().value("read_bytes_per_s").toDouble());
      write = std::max(write, size.toObject().value("write_bytes_per_s").toDouble());
    }
    if (read > 0) s["maximum_read_bytes_per_s"] = read;
    if (write > 0) s["maximum_write_bytes_per_s"] = write;
  } else if (test == "erase") {
    s["passes"] = r.value("passes").toArray().size();
  }
}

}  // namespace

std::optional<HistoryClock::time_point> ParseIsoUtc(const QString& text) {
  const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!when.isValid()) return std::nullopt;
  return HistoryClock::time_point(std::chrono::milliseconds(when.toMSecsSinceEpoch()));
}

StoredRun RunOfDocument(const QJsonObject& document) {
  StoredRun run;
  run.test = document.value("test").toString().toStdString();
  run.started = ParseIsoUtc(document.value("started").toString()).value_or(HistoryClock::time_point{});
  run.ended = ParseIsoUtc(document.value("ended").toString()).value_or(run.started);
  const QJsonObject program = document.value("program").toObject();
  run.program = program.value("name").toString().toStdString();
  run.version = program.value("version").toString().toStdString();
  const QJsonObject result = document.value("result").toObject();
  run.settings = Settings(run.test, result);
  Summarize(run.test, result, run.summary);
  if (run.test == "health") {
    if (const auto reading = ReadingOfHealth(result, run.ended)) {
      for (int key : {kAttrReallocated, kAttrPending, kAttrUncorrectable, kNvmePercentageUsed,
                      kNvmeMediaErrors}) {
        if (const auto it = reading->values.find(key); it != reading->values.end())
          run.summary["value_" + std::to_string(key)] = static_cast<double>(it->second);
      }
    }
  }
  return run;
}

std::optional<HealthReading> ReadingOfHealth(const QJsonObject& r, HistoryClock::time_point at) {
  if (!r.value("smart_available").toBool()) return std::nullopt;
  HealthReading reading;
  reading.at = at;
  if (r.value("temperature_celsius").isDouble())
    reading.temperatureCelsius = r.value("temperature_celsius").toInt();
  for (const QJsonValue& a : r.value("attributes").toArray()) {
    const QJsonObject attribute = a.toObject();
    const int id = attribute.value("id").toInt();
    if (id < 1 || id > 255) continue;
    // A drive may list an attribute twice; the page shows the last.
    if (const auto raw = Count(attribute.value("raw"))) reading.values[id] = *raw;
  }
  if (r.contains("nvme")) {
    const QJsonObject nvme = r.value("nvme").toObject();
    const std::pair<int, const char*> fields[] = {
        {kNvmePercentageUsed, "percentage_used"},     {kNvmeMediaErrors, "media_errors"},
        {kNvmeAvailableSpare, "available_spare_percent"}, {kNvmePowerOnHours, "power_on_hours"},
        {kNvmeUnsafeShutdowns, "unsafe_shutdowns"},   {kNvmeDataUnitsRead, "data_units_read"},
        {kNvmeDataUnitsWritten, "data_units_written"}, {kNvmeErrorLogEntries, "error_log_entries"},
    };
    for (const auto& [key, name] : fields)
      if (const auto value = Count(nvme.value(name))) reading.values[key] = *value;
  }
  return reading;
}

std::optional<RateCurve> CurveOfDocument(const QJsonObject& document) {
  const QJsonObject result = document.value("result").toObject();
  if (document.value("test").toString() != "bench" || result.value("mode").toString() != "read")
    return std::nullopt;
  RateCurve curve;
  curve.ended = ParseIsoUtc(document.value("ended").toString()).value_or(HistoryClock::time_point{});
  for (const QJsonValue& v : result.value("transfer").toObject().value("samples").toArray()) {
    const QJsonObject sample = v.toObject();
    curve.points.emplace_back(sample.value("position_percent").toDouble(),
                              sample.value("rate_bytes_per_s").toDouble());
  }
  if (curve.points.empty()) return std::nullopt;
  return curve;
}

}  // namespace kvx
