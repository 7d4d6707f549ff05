#include "jobs/health_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace kvx {
namespace {

// What a script reads of each kind of result: the verdict and why, the
// attributes with their numbers, the NVMe log with its warning bits and
// counters (digits beyond 2^63), and a drive without SMART saying so.
TEST(HealthJson, OfHandMadeResults) {
  HealthResult ata = HealthFromAttributes(
      {{7, 100, 20, 30, 0, 0}, {5, 99, 200, 36, -5, 0xABCDFFFFFFFBull}, {9, 98, 97, 0, 4660, 4660}});
  const QJsonObject a = JsonReport(ata);
  EXPECT_EQ(QJsonValue(true), a["smart_available"]);
  EXPECT_EQ("ata", a["source"].toString());
  EXPECT_EQ("failing", a["verdict"].toString());
  EXPECT_EQ(QJsonArray{"attribute 7: worst 20 below threshold 30"}, a["verdict_reasons"].toArray());
  EXPECT_EQ(4660, a["power_on_hours"].toInteger());
  EXPECT_TRUE(a["temperature_celsius"].isNull());
  EXPECT_FALSE(a.contains("nvme"));
  const QJsonArray attributes = a["attributes"].toArray();
  ASSERT_EQ(3, attributes.size());
  EXPECT_EQ((QJsonObject{{"id", 5}, {"name", QString::fromUtf8("重映射扇区计数")}, {"value", 99},
                         {"worst", 200}, {"threshold", 36}, {"raw", qint64{0xABCDFFFFFFFB}}, {"status", "warning"}}),
            attributes[1].toObject());
  EXPECT_EQ("failing", attributes[0]["status"].toString());
  EXPECT_EQ("ok", attributes[2]["status"].toString());

  NvmeSmartLog log;
  log.criticalWarning = kNvmeWarnSpare | kNvmeWarnReadOnly;
  log.temperatureKelvin = 318;
  log.availableSpare = 4;
  log.spareThreshold = 10;
  log.percentageUsed = 7;
  log.dataUnitsRead = {0xFFFFFFFFFFFFFFFFull, 0};  // 2^64 - 1
  log.powerOnHours = {9007199254740993ull, 0};     // 2^53 + 1, exactly
  const QJsonObject n = JsonReport(HealthFromNvmeLog(log));
  EXPECT_EQ("failing", n["verdict"].toString());
  EXPECT_EQ((QJsonArray{"available spare below its threshold", "media placed in read-only mode"}),
            n["verdict_reasons"].toArray());
  EXPECT_EQ(45, n["temperature_celsius"].toInt());
  EXPECT_TRUE(n["attributes"].toArray().isEmpty());
  const QJsonObject nv = n["nvme"].toObject();
  EXPECT_EQ(9, nv["critical_warning"].toInt());
  EXPECT_EQ(QJsonValue(true), nv["critical_warning_bits"]["available_spare"]);
  EXPECT_EQ(QJsonValue(false), nv["critical_warning_bits"]["temperature"]);
  EXPECT_EQ(QJsonValue(true), nv["critical_warning_bits"]["read_only"]);
  EXPECT_EQ(318, nv["temperature_kelvin"].toInt());
  EXPECT_EQ(4, nv["available_spare_percent"].toInt());
  EXPECT_EQ(10, nv["available_spare_threshold_percent"].toInt());
  EXPECT_EQ("18446744073709551615", nv["data_units_read"].toString());
  EXPECT_EQ(9007199254740993, nv["power_on_hours"].toInteger());
  EXPECT_EQ(0, nv["media_errors"].toInteger(-1));
  // The document's text keeps every digit of a count above 2^53.
  EXPECT_TRUE(QJsonDocument(nv).toJson().contains("\"power_on_hours\": 9007199254740993"));

  log = {};
  log.percentageUsed = 100;
  log.mediaErrors = {3, 0};
  EXPECT_EQ((QJsonArray{"percentage used 100 or more", "media and data integrity errors: 3"}),
            JsonReport(HealthFromNvmeLog(log))["verdict_reasons"].toArray());

  const QJsonObject none = JsonReport(HealthResult{});
  EXPECT_EQ(QJsonValue(false), none["smart_available"]);
  EXPECT_EQ("none", none["source"].toString());
  EXPECT_EQ("unknown", none["verdict"].toString());
  EXPECT_EQ(QJsonArray{"SMART is not available"}, none["verdict_reasons"].toArray());
  EXPECT_TRUE(none["power_on_hours"].isNull());
}

// The logs as scripts read them: the tests offered and their minutes, the
// self-test log newest first with nulls where a drive gives nothing, the
// error log's count and entries, a failed last test among the reasons;
// korvex health --selftest's run beside them.
TEST(HealthJson, SelfTestAndErrorLogs) {
  HealthResult ata = HealthFromAttributes({{9, 98, 97, 0, 4660, 4660}});
  DriveLogs logs;
  logs.queried = true;
  logs.support.shortTest = logs.support.extended = true;
  logs.support.shortMinutes = 2;
  logs.support.extendedMinutes = 54;
  logs.selfTestLogRead = true;
  logs.selfTests = {{SelfTestKind::kExtended, false, SelfTestStatus::kFailedRead, 30, 105, 0x123456},
                    {SelfTestKind::kShort, true, SelfTestStatus::kPassed, 0, 100, {}}};
  ErrorLogEntry error;
  error.number = 7;
  error.lba = 0x100007;
  error.lifetimeHours = 207;
  error.timestampMs = 420000;
  error.command = 0xC8;
  error.error = 0x40;
  error.status = 0x51;
  logs.errorLog = ErrorLog{7, {error}};
  ApplyDriveLogs(ata, logs);
  const QJsonObject a = JsonReport(ata);
  EXPECT_EQ("failing", a["verdict"].toString());
  EXPECT_EQ(QJsonArray{"the last self-test failed: failed_read at LBA 1193046"}, a["verdict_reasons"].toArray());
  EXPECT_EQ((QJsonObject{{"short", true}, {"extended", true}, {"conveyance", false}}), a["self_test"]["supported"].toObject());
  EXPECT_EQ((QJsonObject{{"short", 2}, {"extended", 54}, {"conveyance", QJsonValue()}}),
            a["self_test"]["expected_minutes"].toObject());
  const QJsonArray log = a["self_test_log"].toArray();
  ASSERT_EQ(2, log.size());
  EXPECT_EQ((QJsonObject{{"type", "extended"}, {"captive", false}, {"status", "failed_read"}, {"remaining_percent", 30},
                         {"lifetime_hours", 105}, {"first_error_lba", 0x123456}}),
            log[0].toObject());
  EXPECT_TRUE(log[1]["first_error_lba"].isNull());
  EXPECT_EQ(QJsonValue(true), log[1]["captive"]);
  EXPECT_EQ(7, a["error_log"]["count"].toInteger());
  EXPECT_EQ((QJsonObject{{"number", 7}, {"lba", 0x100007}, {"lifetime_hours", 207}, {"timestamp_ms", 420000},
                         {"command", 0xC8}, {"error", 0x40}, {"status", 0x51}, {"queue_id", QJsonValue()},
                         {"command_id", QJsonValue()}}),
            a["error_log"]["entries"].toArray()[0].toObject());

  SelfTestRun run;
  run.command = SelfTestCommand::kExtended;
  run.finished = true;
  run.outcome = logs.selfTests[0];
  run.health = ata;
  const QJsonObject r = JsonReport(run);
  EXPECT_EQ("extended", r["self_test_run"]["command"].toString());
  EXPECT_EQ(QJsonValue(true), r["self_test_run"]["finished"]);
  EXPECT_EQ("failed_read", r["self_test_run"]["outcome"]["status"].toString());

  // A drive whose logs were not read: no entries, no error log.
  const QJsonObject plain = JsonReport(HealthFromAttributes({{9, 98, 97, 0, 1, 1}}));
  EXPECT_TRUE(plain["self_test_log"].toArray().isEmpty());
  EXPECT_TRUE(plain["error_log"].isNull());
  EXPECT_EQ("ok", plain["verdict"].toString());
}

}  // namespace
}  // namespace kvx
