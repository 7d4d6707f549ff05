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

}  // namespace
}  // namespace kvx
