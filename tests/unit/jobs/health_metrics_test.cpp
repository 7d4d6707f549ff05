#include "jobs/health_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvx {
namespace {

DriveRecord Drive(const char* path, const char* serial, bool nvme = false) {
  DriveRecord drive;
  drive.devicePath = path;
  drive.serial = serial;
  drive.model = nvme ? "NV 1" : "HD 1";
  drive.firmware = "1.0";
  drive.nvme = nvme;
  drive.featSmart = nvme ? FeatureFlag::kUnknown : FeatureFlag::kSupported;
  drive.sectorCount = 1000;
  drive.bytesPerSector = 512;
  return drive;
}

DiskMetrics Ata() {
  HealthResult health = HealthFromAttributes({{5, 100, 99, 36, 3, 3}, {9, 98, 98, 0, 7, 0x123456789abc}});
  return {Drive("/dev/sda", "S1"), true, health};
}

DiskMetrics Nvme() {
  NvmeSmartLog log;
  log.criticalWarning = kNvmeWarnSpare | kNvmeWarnReadOnly;
  log.temperatureKelvin = 310;
  log.availableSpare = 5;
  log.spareThreshold = 10;
  log.percentageUsed = 112;
  log.dataUnitsRead = {2, 0};
  log.dataUnitsWritten = {0, 1};  // 2^64 units: beyond any 64-bit integer
  log.powerOnHours = {10, 0};
  log.mediaErrors = {4, 0};
  log.unsafeShutdowns = {6, 0};
  log.errorLogEntries = {8, 0};
  return {Drive("/dev/nvme0n1", "N1", true), true, HealthFromNvmeLog(log)};
}

// A family's HELP and TYPE come once, before all of its samples.
void ExpectFamiliesWhole(const std::string& text) {
  std::vector<std::string> seen;
  std::string current;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the text ends without a line end";
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("# HELP ", 0) == 0) {
      current = line.substr(7, line.find(' ', 7) - 7);
      for (const std::string& name : seen) EXPECT_NE(name, current) << "HELP twice";
      seen.push_back(current);
    } else if (line.rfind("# TYPE ", 0) == 0) {
      EXPECT_EQ(line.substr(7, current.size() + 1), current + " ");
    } else {
      EXPECT_EQ(line.substr(0, current.size() + 1), current + "{") << line;
    }
  }
}

TEST(HealthMetrics, SamplesOfEachKindOfDisk) {
  DiskMetrics unreadable{Drive("/dev/sdb", "S2"), false, {}};
  DiskMetrics escaped{Drive("/img/a \"b\"\\c\nd", "x\"y"), true, {}};
  escaped.drive.featSmart = FeatureFlag::kUnknown;
  escaped.drive.bytesPerSector = 4096;
  const struct {
    const char* what;
    DiskMetrics disk;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"ATA with attributes", Ata(),
       {"korvex_scrape_ok{device=\"/dev/sda\",serial=\"S1\"} 1\n",
        "korvex_device_info{device=\"/dev/sda\",serial=\"S1\",model=\"HD 1\",firmware=\"1.0\","
        "transport=\"ata\"} 1\n",
        "korvex_capacity_bytes{device=\"/dev/sda\",serial=\"S1\"} 512000\n",
        "korvex_health_ok{device=\"/dev/sda\",serial=\"S1\"} 1\n",
        "korvex_health_status{device=\"/dev/sda\",serial=\"S1\",status=\"ok\"} 1\n",
        "# TYPE korvex_power_on_seconds_total counter\n",
        "korvex_power_on_seconds_total{device=\"/dev/sda\",serial=\"S1\"} 25200\n",
        "korvex_ata_attribute_value{device=\"/dev/sda\",serial=\"S1\",id=\"5\",name=\"重映射扇区计数\"} 100\n",
        "korvex_ata_attribute_worst{device=\"/dev/sda\",serial=\"S1\",id=\"5\",name=\"重映射扇区计数\"} 99\n",
        "korvex_ata_attribute_threshold{device=\"/dev/sda\",serial=\"S1\",id=\"5\",name=\"重映射扇区计数\"} 36\n",
        // The whole 48 bits, not the 32 the page shows.
        "korvex_ata_attribute_raw{device=\"/dev/sda\",serial=\"S1\",id=\"9\",name=\"累计通电时间计数\"} "
        "20015998343868\n"},
       {"korvex_nvme", "korvex_temperature_celsius"}},
      {"NVMe, failing", Nvme(),
       {"korvex_device_info{device=\"/dev/nvme0n1\",serial=\"N1\",model=\"NV 1\",firmware=\"1.0\","
        "transport=\"nvme\"} 1\n",
        "korvex_temperature_celsius{device=\"/dev/nvme0n1\",serial=\"N1\"} 37\n",
        "korvex_health_ok{device=\"/dev/nvme0n1\",serial=\"N1\"} 0\n",
        "korvex_health_status{device=\"/dev/nvme0n1\",serial=\"N1\",status=\"failing\"} 1\n",
        "korvex_power_on_seconds_total{device=\"/dev/nvme0n1\",serial=\"N1\"} 36000\n",
        "korvex_nvme_critical_warning{device=\"/dev/nvme0n1\",serial=\"N1\",bit=\"available_spare\"} 1\n",
        "korvex_nvme_critical_warning{device=\"/dev/nvme0n1\",serial=\"N1\",bit=\"temperature\"} 0\n",
        "korvex_nvme_critical_warning{device=\"/dev/nvme0n1\",serial=\"N1\",bit=\"read_only\"} 1\n",
        "korvex_nvme_available_spare_ratio{device=\"/dev/nvme0n1\",serial=\"N1\"} 0.05\n",
        "korvex_nvme_available_spare_threshold_ratio{device=\"/dev/nvme0n1\",serial=\"N1\"} 0.1\n",
        "korvex_nvme_percentage_used_ratio{device=\"/dev/nvme0n1\",serial=\"N1\"} 1.12\n",
        "korvex_nvme_data_read_bytes_total{device=\"/dev/nvme0n1\",serial=\"N1\"} 1024000\n",
        "korvex_nvme_data_written_bytes_total{device=\"/dev/nvme0n1\",serial=\"N1\"} 9.44473296573929e+24\n",
        "korvex_nvme_media_errors_total{device=\"/dev/nvme0n1\",serial=\"N1\"} 4\n",
        "korvex_nvme_unsafe_shutdowns_total{device=\"/dev/nvme0n1\",serial=\"N1\"} 6\n",
        "korvex_nvme_error_log_entries_total{device=\"/dev/nvme0n1\",serial=\"N1\"} 8\n"},
       {"korvex_ata_"}},
      {"unreadable: its scrape only", unreadable,
       {"korvex_scrape_ok{device=\"/dev/sdb\",serial=\"S2\"} 0\n"},
       {"korvex_device_info", "korvex_capacity_bytes", "korvex_health"}},
      {"no SMART, labels escaped", escaped,
       {"korvex_scrape_ok{device=\"/img/a \\\"b\\\"\\\\c\\nd\",serial=\"x\\\"y\"} 1\n",
        "transport=\"other\"} 1\n",
        "korvex_capacity_bytes{device=\"/img/a \\\"b\\\"\\\\c\\nd\",serial=\"x\\\"y\"} 4096000\n",
        "status=\"unknown\"} 1\n"},
       // No made-up zeros for what the disk does not report.
       {"korvex_health_ok", "korvex_temperature", "korvex_power_on", "korvex_ata_", "korvex_nvme"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = PrometheusMetrics({c.disk});
    ExpectFamiliesWhole(text);
    for (const std::string& line : c.present) EXPECT_NE(text.find(line), std::string::npos) << line << text;
    for (const std::string& name : c.absent) EXPECT_EQ(text.find(name), std::string::npos) << name << text;
  }
}

// Several disks: each family's samples stay together under one HELP.
TEST(HealthMetrics, FamiliesOfSeveralDisks) {
  const std::string text = PrometheusMetrics({Ata(), Nvme(), {Drive("/dev/sdc", "S3"), false, {}}});
  ExpectFamiliesWhole(text);
  const size_t help = text.find("# HELP korvex_scrape_ok ");
  ASSERT_NE(help, std::string::npos);
  const size_t last = text.find("korvex_scrape_ok{device=\"/dev/sdc\"");
  EXPECT_LT(text.find("korvex_scrape_ok{device=\"/dev/sda\""), text.find("korvex_scrape_ok{device=\"/dev/nvme0n1\""));
  EXPECT_LT(text.find("korvex_scrape_ok{device=\"/dev/nvme0n1\""), last);
  EXPECT_EQ(text.find("# HELP", help + 1), text.find('\n', last) + 1);
  EXPECT_EQ(PrometheusMetrics({}), "");
}

// The drive's own logs: the newest self-test passed or not with its type
// and status, whether a test runs, the error count; nothing for a drive
// whose logs were not read.
TEST(HealthMetrics, SelfTestAndErrorLog) {
  DiskMetrics failed = Ata();
  DriveLogs logs;
  logs.queried = true;
  logs.support.shortTest = logs.support.extended = true;
  logs.selfTestLogRead = true;
  logs.selfTests = {{SelfTestKind::kExtended, false, SelfTestStatus::kFailedRead, 30, 105, 77},
                    {SelfTestKind::kShort, false, SelfTestStatus::kPassed, 0, 100, {}}};
  logs.errorLog = ErrorLog{5, {}};
  ApplyDriveLogs(failed.health, logs);
  const std::string text = PrometheusMetrics({failed});
  ExpectFamiliesWhole(text);
  for (const char* line :
       {"# TYPE korvex_self_test_last_passed gauge\n",
        "korvex_self_test_last_passed{device=\"/dev/sda\",serial=\"S1\"} 0\n",
        "korvex_self_test_last_status{device=\"/dev/sda\",serial=\"S1\",type=\"extended\",status=\"failed_read\"} 1\n",
        "korvex_self_test_running{device=\"/dev/sda\",serial=\"S1\"} 0\n",
        "# TYPE korvex_error_log_errors_total counter\n",
        "korvex_error_log_errors_total{device=\"/dev/sda\",serial=\"S1\"} 5\n",
        "korvex_health_ok{device=\"/dev/sda\",serial=\"S1\"} 0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  const std::string unread = PrometheusMetrics({Ata()});
  EXPECT_EQ(unread.find("korvex_self_test"), std::string::npos);
  EXPECT_EQ(unread.find("korvex_error_log"), std::string::npos);
}

}  // namespace
}  // namespace kvx
