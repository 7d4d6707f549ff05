#include "jobs/health_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/health_report.h"

namespace kvx {
namespace {

SmartAttribute Attr(uint8_t id, uint8_t worst, uint8_t threshold, int32_t raw = 0) {
  return {id, 100, worst, threshold, raw};
}

NvmeSmartLog Log(uint8_t warning, uint8_t used, uint64_t mediaErrors = 0) {
  NvmeSmartLog log;
  log.criticalWarning = warning;
  log.temperatureKelvin = 323;
  log.availableSpare = 100;
  log.spareThreshold = 10;
  log.percentageUsed = used;
  log.powerOnHours = {1337, 0};
  log.mediaErrors = {mediaErrors, 0};
  return log;
}

// The verdict is the page's: ATA fails on an attribute below its threshold
// and never warns; NVMe fails on a critical warning and warns on wear or
// media errors. Trouble is failing or warning.
TEST(HealthResult, VerdictAndTrouble) {
  const struct {
    const char* what;
    HealthResult result;
    HealthVerdict verdict;
  } cases[] = {
      {"ATA, all good", HealthFromAttributes({Attr(1, 200, 51), Attr(9, 99, 0, 7)}), HealthVerdict::kOk},
      {"ATA, reallocations warn the row only",
       HealthFromAttributes({Attr(5, 200, 36, 3), Attr(1, 100, 97)}), HealthVerdict::kOk},
      {"ATA, worst below threshold", HealthFromAttributes({Attr(1, 200, 51), Attr(7, 20, 30)}),
       HealthVerdict::kFailing},
      {"ATA, airflow temperature is never judged", HealthFromAttributes({Attr(190, 30, 45)}),
       HealthVerdict::kOk},
      {"NVMe, good", HealthFromNvmeLog(Log(0, 3)), HealthVerdict::kOk},
      {"NVMe, worn out", HealthFromNvmeLog(Log(0, 100)), HealthVerdict::kWarning},
      {"NVMe, media errors", HealthFromNvmeLog(Log(0, 3, 2)), HealthVerdict::kWarning},
      {"NVMe, temperature warning", HealthFromNvmeLog(Log(kNvmeWarnTemperature, 3)),
       HealthVerdict::kFailing},
      {"no SMART", HealthResult{}, HealthVerdict::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.verdict, c.result.verdict);
    EXPECT_EQ(c.verdict == HealthVerdict::kFailing || c.verdict == HealthVerdict::kWarning,
              DriveInTrouble(c.result));
  }
}

TEST(HealthResult, PowerOnAndTemperature) {
  const HealthResult ata =
      HealthFromAttributes({Attr(9, 98, 0, 12), Attr(194, 40, 0, 0x0032001E), Attr(9, 98, 0, -2)});
  EXPECT_EQ(-2, ata.powerOnHours);  // the last attribute 9, as the page shows it
  EXPECT_EQ(30, ata.temperatureCelsius);
  ASSERT_EQ(3u, ata.attributes.size());
  EXPECT_EQ(0x0032001E, ata.attributes[1].raw);
  const HealthResult none = HealthFromAttributes({Attr(1, 200, 51)});
  EXPECT_FALSE(none.powerOnHours);
  EXPECT_FALSE(none.temperatureCelsius);

  NvmeSmartLog log = Log(0, 3);
  const HealthResult nvme = HealthFromNvmeLog(log);
  EXPECT_EQ(1337, nvme.powerOnHours);
  EXPECT_EQ(50, nvme.temperatureCelsius);
  log.powerOnHours = {1, 1};  // beyond 64 bits
  log.temperatureKelvin = 0;  // not reported
  const HealthResult huge = HealthFromNvmeLog(log);
  EXPECT_FALSE(huge.powerOnHours);
  EXPECT_FALSE(huge.temperatureCelsius);
}

// The report of a hand-made result, byte for byte: the rows from the
// attributes (a warned row still reads 好 on ATA), the verdict from the result.
TEST(HealthTextReport, OfEachSource) {
  HealthResult ata;
  ata.model = "KVX DISK";
  ata.source = HealthSource::kAta;
  ata.attributes = {{194, 100, 40, 0, 35, AttributeStatus::Ok},
                    {5, 100, 200, 36, -1, AttributeStatus::OkWithWarning},
                    {7, 100, 20, 30, 0, AttributeStatus::Failed}};
  ata.verdict = HealthVerdict::kFailing;
  ata.powerOnHours = 4660;
  // "(07) 寻道错误率" and its 11 blanks: 26 bytes, so the first column is 28 wide.
  const std::string temperature = "(C2) 温度" + std::string(15 + 4, ' ');
  const std::string reallocated = "(05) 重映射扇区计数" + std::string(2 + 7, ' ');
  const std::string seek = "(07) 寻道错误率" + std::string(11 + 2, ' ');
  EXPECT_EQ(
      "Korvex Pro: KVX DISK 健康\r\n"
      "\r\n"
      "ID" + std::string(26, ' ') + "当前     最差     门限值   数据     状态     \r\n" +
      temperature + "100      40       0        35       好       \r\n" +
      reallocated + "100      200      36       -1       好       \r\n" +
      seek + "100      20       30       0        失败     \r\n"
      "\r\n"
      "通电时间              ：4660\r\n"
      "健康状态              ：失败\r\n",
      TextReport(ata));

  HealthResult nvme = HealthFromNvmeLog(Log(0, 100));
  nvme.model = "NV";
  const std::string report = TextReport(nvme);
  EXPECT_EQ(0u, report.find("Korvex Pro: NV 健康\r\n\r\nID"));
  // The longest label, "(A0) 介质与数据完整性错误", is 25 bytes: the first column is 27 wide.
  EXPECT_NE(std::string::npos, report.find("\r\n(05) 已用寿命百分比" + std::string(8 + 27, ' ') +
                                           "100      警告     \r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\n通电时间              ：1337\r\n健康状态              ：警告\r\n"));

  HealthResult usb;
  usb.model = "USB";
  EXPECT_EQ(
      "Korvex Pro: USB 健康\r\n"
      "\r\n"
      "ID       当前     最差     门限值   数据     状态     \r\n"
      "\r\n"
      "通电时间              ：n/a\r\n"
      "健康状态              ：n/a\r\n",
      TextReport(usb));
}

// Only the newest self-test decides: a failed older one leaves the verdict.
TEST(HealthResult, TheLastSelfTestDecides) {
  const SelfTestEntry passed{SelfTestKind::kShort, false, SelfTestStatus::kPassed, 0, 10, {}};
  const SelfTestEntry failed{SelfTestKind::kShort, false, SelfTestStatus::kFailedServo, 0, 9, 5};
  const SelfTestEntry aborted{SelfTestKind::kShort, false, SelfTestStatus::kAborted, 50, 11, {}};
  struct Case {
    std::vector<SelfTestEntry> log;
    HealthVerdict verdict;
  };
  for (const Case& c : {Case{{}, HealthVerdict::kOk}, Case{{failed}, HealthVerdict::kFailing},
                        Case{{passed, failed}, HealthVerdict::kOk}, Case{{aborted}, HealthVerdict::kOk}}) {
    HealthResult r = HealthFromAttributes({{9, 98, 97, 0, 1, 1}});
    DriveLogs logs;
    logs.selfTests = c.log;
    ApplyDriveLogs(r, logs);
    EXPECT_EQ(c.verdict, r.verdict) << c.log.size();
  }
}

// The report keeps its own lines and adds the logs after them: the tests
// offered, the self-test log as a table, the error count and its entries.
TEST(HealthTextReport, LogsFollowTheReportsOwnLines) {
  HealthResult r = HealthFromAttributes({{9, 98, 97, 0, 4660, 4660}});
  r.model = "KVX DISK";
  const std::string own = TextReport(r);
  DriveLogs logs;
  logs.queried = true;
  logs.support.shortTest = logs.support.extended = true;
  logs.selfTestLogRead = true;
  logs.selfTests = {{SelfTestKind::kExtended, false, SelfTestStatus::kFailedRead, 30, 105, 0x123456}};
  ErrorLogEntry error;
  error.number = 1;
  error.lba = 4096;
  error.lifetimeHours = 100;
  error.timestampMs = 5000;
  error.command = 0xC8;
  error.error = 0x40;
  error.status = 0x51;
  logs.errorLog = ErrorLog{1, {error}};
  ApplyDriveLogs(r, logs);
  const std::string report = TextReport(r);
  // The verdict line follows the new reading; the lines before it are the same.
  const std::string ownStart = own.substr(0, own.find("健康状态"));
  EXPECT_EQ(0u, report.find(ownStart + "健康状态              ：失败\r\n"));
  EXPECT_EQ(report.substr(report.find("健康状态")),
            "健康状态              ：失败\r\n"
            "\r\n"
            "自检                  ：短时、扩展\r\n"
            "自检日志              ：1 项\r\n"
            "  编号  类型              状态                    剩余    通电时间    首个错误 LBA\r\n"
            "  1     扩展              失败（读取部件）        30%     105         1193046\r\n"
            "\r\n"
            "错误日志              ：1 个错误\r\n"
            "  编号    LBA             通电时间    命令时间 (ms)   命令    错误    状态\r\n"
            "  1       4096            100         5000            0xC8    0x40    0x51\r\n");
}

}  // namespace
}  // namespace kvx
