#include "jobs/health_json.h"

#include <QJsonArray>

#include "jobs/report_json.h"
#include "jobs/self_test_texts.h"

namespace kvx {
namespace {

const char* SourceName(HealthSource source) {
  switch (source) {
    case HealthSource::kAta: return "ata";
    case HealthSource::kNvme: return "nvme";
    case HealthSource::kNone: break;
  }
  return "none";
}

const char* StatusName(AttributeStatus status) {
  switch (status) {
    case AttributeStatus::Failed: return "failing";
    case AttributeStatus::OkWithWarning: return "warning";
    case AttributeStatus::Ok: break;
  }
  return "ok";
}

// A 128-bit counter as an integer, or its decimal digits beyond 2^63.
QJsonValue CounterJson(const NvmeCounter& counter) {
  if (counter.high == 0 && counter.low <= uint64_t{INT64_MAX}) return JsonCount(counter.low);
  return JsonText(CounterText(counter));
}

template <class T>
QJsonValue OrNull(const std::optional<T>& value) {
  return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue();
}

// What decides the verdict: the failed attributes (ATA); the critical
// warning bits, then the warned rows (NVMe).
QJsonArray Reasons(const HealthResult& r) {
  QJsonArray reasons;
  if (r.source == HealthSource::kNone) reasons.append("SMART is not available");
  for (const HealthAttribute& a : r.attributes)
    if (a.status == AttributeStatus::Failed)
      reasons.append(QStringLiteral("attribute %1: worst %2 below threshold %3")
                         .arg(a.id).arg(a.worst).arg(a.threshold));
  if (LastSelfTestFailed(r)) {
    const SelfTestEntry& last = r.logs.selfTests.front();
    QString reason = QStringLiteral("the last self-test failed: ") + SelfTestStatusName(last.status);
    if (last.firstErrorLba) reason += QStringLiteral(" at LBA %1").arg(*last.firstErrorLba);
    reasons.append(reason);
  }
  if (r.source != HealthSource::kNvme) return reasons;
  for (const NvmeWarningBit& w : kNvmeWarningBits)
    if (r.nvme.criticalWarning & w.mask) reasons.append(QString::fromUtf8(w.meaning));
  if (r.nvme.criticalWarning != 0) return reasons;
  if (r.nvme.percentageUsed >= 100) reasons.append("percentage used 100 or more");
  if (r.nvme.mediaErrors.low != 0 || r.nvme.mediaErrors.high != 0)
    reasons.append(QStringLiteral("media and data integrity errors: ") +
                   JsonText(CounterText(r.nvme.mediaErrors)));
  return reasons;
}

QJsonObject NvmeJson(const NvmeSmartLog& log) {
  QJsonObject bits;
  for (const NvmeWarningBit& w : kNvmeWarningBits) bits[w.name] = (log.criticalWarning & w.mask) != 0;
  const int celsius = NvmeCelsius(log);
  return QJsonObject{
      {"critical_warning", log.criticalWarning},
      {"critical_warning_bits", bits},
      {"temperature_kelvin", log.temperatureKelvin == 0 ? QJsonValue() : QJsonValue(log.temperatureKelvin)},
      {"temperature_celsius", celsius == -1 ? QJsonValue() : QJsonValue(celsius)},
      {"available_spare_percent", log.availableSpare},
      {"available_spare_threshold_percent", log.spareThreshold},
      {"percentage_used", log.percentageUsed},
      {"data_units_read", CounterJson(log.dataUnitsRead)},
      {"data_units_written", CounterJson(log.dataUnitsWritten)},
      {"host_read_commands", CounterJson(log.hostReadCommands)},
      {"host_write_commands", CounterJson(log.hostWriteCommands)},
      {"controller_busy_minutes", CounterJson(log.busyMinutes)},
      {"power_cycles", CounterJson(log.powerCycles)},
      {"power_on_hours", CounterJson(log.powerOnHours)},
      {"unsafe_shutdowns", CounterJson(log.unsafeShutdowns)},
      {"media_errors", CounterJson(log.mediaErrors)},
      {"error_log_entries", CounterJson(log.errorLogEntries)},
  };
}

QJsonValue CountOrNull(const std::optional<uint64_t>& value) {
  return value ? JsonCount(*value) : QJsonValue();
}

QJsonValue MinutesOrNull(bool offered, uint32_t minutes) {
  return offered && minutes != 0 ? QJsonValue(static_cast<qint64>(minutes)) : QJsonValue();
}

QJsonObject SelfTestJson(const DriveLogs& logs) {
  const SelfTestSupport& s = logs.support;
  const SelfTestState& state = logs.state;
  return QJsonObject{
      {"supported", QJsonObject{{"short", s.shortTest}, {"extended", s.extended}, {"conveyance", s.conveyance}}},
      {"expected_minutes", QJsonObject{{"short", MinutesOrNull(s.shortTest, s.shortMinutes)},
                                       {"extended", MinutesOrNull(s.extended, s.extendedMinutes)},
                                       {"conveyance", MinutesOrNull(s.conveyance, s.conveyanceMinutes)}}},
      {"running", state.running},
      {"running_type", state.kind ? QJsonValue(SelfTestKindName(*state.kind)) : QJsonValue()},
      {"remaining_percent", state.running ? QJsonValue(state.remainingPercent) : QJsonValue()},
      {"log_read", logs.selfTestLogRead},
  };
}

QJsonObject ErrorEntryJson(const ErrorLogEntry& e, bool nvme) {
  const auto ata = [nvme](qint64 value) { return nvme ? QJsonValue() : QJsonValue(value); };
  const auto ofNvme = [nvme](qint64 value) { return nvme ? QJsonValue(value) : QJsonValue(); };
  return QJsonObject{
      {"number", JsonCount(e.number)},
      {"lba", CountOrNull(e.lba)},
      {"lifetime_hours", e.lifetimeHours ? QJsonValue(static_cast<qint64>(*e.lifetimeHours)) : QJsonValue()},
      {"timestamp_ms", e.timestampMs ? QJsonValue(static_cast<qint64>(*e.timestampMs)) : QJsonValue()},
      {"command", ata(e.command)},
      {"error", ata(e.error)},
      {"status", nvme ? e.nvmeStatus : e.status},
      {"queue_id", ofNvme(e.queueId)},
      {"command_id", ofNvme(e.commandId)},
  };
}

QJsonValue ErrorLogJson(const std::optional<ErrorLog>& log, bool nvme) {
  if (!log) return QJsonValue();
  QJsonArray entries;
  for (const ErrorLogEntry& e : log->entries) entries.append(ErrorEntryJson(e, nvme));
  return QJsonObject{{"count", JsonCount(log->count)}, {"entries", entries}};
}

}  // namespace

QJsonObject SelfTestEntryJson(const SelfTestEntry& e) {
  return QJsonObject{
      {"type", SelfTestKindName(e.kind)},
      {"captive", e.captive},
      {"status", SelfTestStatusName(e.status)},
      {"remaining_percent", e.remainingPercent ? QJsonValue(*e.remainingPercent) : QJsonValue()},
      {"lifetime_hours", JsonCount(e.lifetimeHours)},
      {"first_error_lba", CountOrNull(e.firstErrorLba)},
  };
}

QJsonObject JsonReport(const SelfTestRun& run) {
  QJsonObject json = JsonReport(run.health);
  json["self_test_run"] = QJsonObject{
      {"command", SelfTestCommandName(run.command)},
      {"finished", run.finished},
      {"outcome", run.outcome ? QJsonValue(SelfTestEntryJson(*run.outcome)) : QJsonValue()},
  };
  return json;
}

QJsonObject JsonReport(const HealthResult& result) {
  QJsonArray attributes;
  for (const HealthAttribute& a : result.attributes) {
    attributes.append(QJsonObject{
        {"id", a.id},
        {"name", JsonText(AttributeName(a.id)).trimmed()},
        {"value", a.value},
        {"worst", a.worst},
        {"threshold", a.threshold},
        {"raw", JsonCount(a.raw48)},
        {"status", StatusName(a.status)},
    });
  }
  QJsonObject json{
      {"smart_available", result.source != HealthSource::kNone},
      {"source", SourceName(result.source)},
      {"verdict", VerdictName(result.verdict)},
      {"verdict_reasons", Reasons(result)},
      {"power_on_hours", OrNull(result.powerOnHours)},
      {"temperature_celsius", OrNull(result.temperatureCelsius)},
      {"attributes", attributes},
  };
  if (result.source == HealthSource::kNvme) json["nvme"] = NvmeJson(result.nvme);
  QJsonArray selfTests;
  for (const SelfTestEntry& e : result.logs.selfTests) selfTests.append(SelfTestEntryJson(e));
  json["self_test"] = SelfTestJson(result.logs);
  json["self_test_log"] = selfTests;
  json["error_log"] = ErrorLogJson(result.logs.errorLog, result.source == HealthSource::kNvme);
  return json;
}

}  // namespace kvx
