#include "jobs/health_metrics.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "jobs/self_test_texts.h"

namespace kvx {
namespace {

enum Family : size_t {
  kScrapeOk, kDeviceInfo, kCapacity, kTemperature, kHealthOk, kHealthStatus, kPowerOn,
  kAtaValue, kAtaWorst, kAtaThreshold, kAtaRaw,
  kNvmeWarning, kNvmeSpare, kNvmeSpareThreshold, kNvmeUsed, kNvmeRead, kNvmeWritten,
  kNvmeMediaErrors, kNvmeUnsafeShutdowns, kNvmeErrorLog,
  kSelfTestLastPassed, kSelfTestLastStatus, kSelfTestRunning, kErrorLogErrors, kFamilyCount
};

struct FamilyInfo {
  const char* name;
  const char* type;
  const char* help;
};

// Base units (bytes, seconds, ratios) as Prometheus names them; the life
// counters of a drive only grow, so they are counters with _total.
constexpr FamilyInfo kFamilies[kFamilyCount] = {
    {"korvex_scrape_ok", "gauge", "Whether the disk's health could be read (1) or not (0)."},
    {"korvex_device_info", "gauge", "The disk's identity; always 1."},
    {"korvex_capacity_bytes", "gauge", "The disk's capacity in bytes."},
    {"korvex_temperature_celsius", "gauge", "The disk's temperature in degrees Celsius."},
    {"korvex_health_ok", "gauge", "Whether the health verdict is ok (1) or failing or warning (0)."},
    {"korvex_health_status", "gauge", "The health verdict, as the status label; always 1."},
    {"korvex_power_on_seconds_total", "counter", "The disk's power-on time, counted in whole hours."},
    {"korvex_ata_attribute_value", "gauge", "The SMART attribute's current normalised value."},
    {"korvex_ata_attribute_worst", "gauge", "The SMART attribute's worst normalised value."},
    {"korvex_ata_attribute_threshold", "gauge", "The SMART attribute's failure threshold."},
    {"korvex_ata_attribute_raw", "gauge", "The SMART attribute's 48-bit raw value."},
    {"korvex_nvme_critical_warning", "gauge", "Whether the NVMe critical warning bit is set (1) or not (0)."},
    {"korvex_nvme_available_spare_ratio", "gauge", "The NVMe available spare capacity, from 0 to 1."},
    {"korvex_nvme_available_spare_threshold_ratio", "gauge",
     "The NVMe available spare below which the drive warns, from 0 to 1."},
    {"korvex_nvme_percentage_used_ratio", "gauge",
     "The NVMe estimate of the rated life used, 1 at the rated life (may exceed 1)."},
    {"korvex_nvme_data_read_bytes_total", "counter", "Bytes read by the host, as the drive counts them (in 512,000 bytes)."},
    {"korvex_nvme_data_written_bytes_total", "counter",
     "Bytes written by the host, as the drive counts them (in 512,000 bytes)."},
    {"korvex_nvme_media_errors_total", "counter", "Unrecovered data integrity errors."},
    {"korvex_nvme_unsafe_shutdowns_total", "counter", "Shutdowns without a shutdown notification."},
    {"korvex_nvme_error_log_entries_total", "counter", "Error information log entries over the drive's life."},
    {"korvex_self_test_last_passed", "gauge",
     "Whether the newest self-test in the drive's log passed (1) or not (0, it failed or was stopped)."},
    {"korvex_self_test_last_status", "gauge",
     "The newest self-test in the drive's log, as its type and status labels; always 1."},
    {"korvex_self_test_running", "gauge", "Whether the drive runs a self-test now (1) or not (0)."},
    {"korvex_error_log_errors_total", "counter", "Errors the drive counted in its own error log."},
};

constexpr double kSecondsPerHour = 3600;
constexpr double kBytesPerDataUnit = 512000;

const char* TransportName(const DriveRecord& drive) {
  if (drive.nvme) return "nvme";
  // IDENTIFY DEVICE answered: the drive speaks ATA (directly or through a bridge).
  return drive.featSmart != FeatureFlag::kUnknown ? "ata" : "other";
}

void AppendEscaped(std::string& out, std::string_view value) {
  for (const char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
}

// The shortest text that reads back as the same double, whatever the locale.
std::string Number(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

double CounterValue(const NvmeCounter& counter) {
  return std::ldexp(static_cast<double>(counter.high), 64) + static_cast<double>(counter.low);
}

std::string TrimmedName(uint8_t id) {
  std::string name = AttributeName(id);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

using Labels = std::initializer_list<std::pair<const char*, std::string_view>>;

// The samples of every family, gathered disk by disk and written family by
// family, since the format wants a family's samples together.
class Exposition {
 public:
  void Add(Family family, const DiskMetrics& disk, double value, Labels extra = {}) {
    std::string& out = lines_[family];
    out += kFamilies[family].name;
    out += "{device=\"";
    AppendEscaped(out, disk.drive.devicePath);
    out += "\",serial=\"";
    AppendEscaped(out, disk.drive.serial);
    out += '"';
    for (const auto& [name, text] : extra) {
      out += ',';
      out += name;
      out += "=\"";
      AppendEscaped(out, text);
      out += '"';
    }
    out += "} ";
    out += Number(value);
    out += '\n';
  }

  std::string Text() const {
    std::string text;
    for (size_t f = 0; f < kFamilyCount; ++f) {
      if (lines_[f].empty()) continue;
      text += std::string("# HELP ") + kFamilies[f].name + ' ' + kFamilies[f].help + '\n';
      text += std::string("# TYPE ") + kFamilies[f].name + ' ' + kFamilies[f].type + '\n';
      text += lines_[f];
    }
    return text;
  }

 private:
  std::array<std::string, kFamilyCount> lines_;
};

void AddAta(Exposition& e, const DiskMetrics& d) {
  for (const HealthAttribute& a : d.health.attributes) {
    const std::string id = std::to_string(a.id);
    const std::string name = TrimmedName(a.id);
    const Labels labels = {{"id", id}, {"name", name}};
    e.Add(kAtaValue, d, a.value, labels);
    e.Add(kAtaWorst, d, a.worst, labels);
    e.Add(kAtaThreshold, d, a.threshold, labels);
    e.Add(kAtaRaw, d, static_cast<double>(a.raw48), labels);
  }
}

void AddNvme(Exposition& e, const DiskMetrics& d) {
  const NvmeSmartLog& log = d.health.nvme;
  for (const NvmeWarningBit& bit : kNvmeWarningBits)
    e.Add(kNvmeWarning, d, (log.criticalWarning & bit.mask) ? 1 : 0, {{"bit", bit.name}});
  e.Add(kNvmeSpare, d, log.availableSpare / 100.0);
  e.Add(kNvmeSpareThreshold, d, log.spareThreshold / 100.0);
  e.Add(kNvmeUsed, d, log.percentageUsed / 100.0);
  e.Add(kNvmeRead, d, CounterValue(log.dataUnitsRead) * kBytesPerDataUnit);
  e.Add(kNvmeWritten, d, CounterValue(log.dataUnitsWritten) * kBytesPerDataUnit);
  e.Add(kNvmeMediaErrors, d, CounterValue(log.mediaErrors));
  e.Add(kNvmeUnsafeShutdowns, d, CounterValue(log.unsafeShutdowns));
  e.Add(kNvmeErrorLog, d, CounterValue(log.errorLogEntries));
}

// The last self-test where the drive keeps a log with an entry; the error
// count where it keeps an error log.
void AddLogs(Exposition& e, const DiskMetrics& d) {
  const DriveLogs& logs = d.health.logs;
  if (logs.support.any()) e.Add(kSelfTestRunning, d, logs.state.running ? 1 : 0);
  if (!logs.selfTests.empty()) {
    const SelfTestEntry& last = logs.selfTests.front();
    e.Add(kSelfTestLastPassed, d, last.status == SelfTestStatus::kPassed ? 1 : 0);
    e.Add(kSelfTestLastStatus, d, 1,
          {{"type", SelfTestKindName(last.kind)}, {"status", SelfTestStatusName(last.status)}});
  }
  if (logs.errorLog) e.Add(kErrorLogErrors, d, static_cast<double>(logs.errorLog->count));
}

void AddDisk(Exposition& e, const DiskMetrics& d) {
  e.Add(kScrapeOk, d, d.readable ? 1 : 0);
  if (!d.readable) return;
  const DriveRecord& r = d.drive;
  const HealthResult& h = d.health;
  e.Add(kDeviceInfo, d, 1,
        {{"model", r.model}, {"firmware", r.firmware}, {"transport", TransportName(r)}});
  if (r.bytesPerSector != 0)
    e.Add(kCapacity, d, static_cast<double>(r.sectorCount) * r.bytesPerSector);
  if (h.temperatureCelsius) e.Add(kTemperature, d, *h.temperatureCelsius);
  if (h.verdict != HealthVerdict::kUnknown) e.Add(kHealthOk, d, DriveInTrouble(h) ? 0 : 1);
  e.Add(kHealthStatus, d, 1, {{"status", VerdictName(h.verdict)}});
  if (h.powerOnHours) e.Add(kPowerOn, d, static_cast<double>(*h.powerOnHours) * kSecondsPerHour);
  if (h.source == HealthSource::kAta) AddAta(e, d);
  if (h.source == HealthSource::kNvme) AddNvme(e, d);
  AddLogs(e, d);
}

}  // namespace

std::string PrometheusMetrics(const std::vector<DiskMetrics>& disks) {
  Exposition exposition;
  for (const DiskMetrics& disk : disks) AddDisk(exposition, disk);
  return exposition.Text();
}

}  // namespace kvx
