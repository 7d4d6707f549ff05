// The erase's JSON result over hand-made results: every field, its type,
// and counts beyond 32 bits kept exactly.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <string>

#include "jobs/erase_json.h"
#include "jobs/report_json.h"

namespace kvx {
namespace {

TEST(EraseJson, PatternsAreRandomOrTheirBytes) {
  const struct {
    ErasePassPattern pattern;
    const char* text;
  } cases[] = {
      {{true, {0, 0, 0}}, "random"},
      {{false, {0, 0, 0}}, "00"},
      {{false, {0xF6, 0xF6, 0xF6}}, "F6"},
      {{false, {0x92, 0x49, 0x24}}, "92 49 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(QString::fromLatin1(c.text), PatternText(c.pattern));
}

TEST(EraseJson, ResultHoldsEveryPassAndTheReadBack) {
  constexpr uint64_t kFourTerabytes = 4'000'000'000'000;
  EraseResult r;
  r.method = kEraseGutmann;
  r.firstPass = 34;
  r.lastPass = 35;
  ErasePassResult done;
  done.number = 34;
  done.pattern = ErasePatternOf(kEraseGutmann, 34);
  done.bytes = kFourTerabytes;
  done.seconds = 20000.125;
  done.errors = 2;
  done.done = true;
  ErasePassResult stopped;
  stopped.number = 35;
  stopped.bytes = 512;
  r.passes = {done, stopped};
  r.verify.asked = true;
  r.verify.bytes = kFourTerabytes - 512;
  r.verify.errors = 1;
  r.verify.firstMismatches = {kFourTerabytes / 512 - 1};
  r.seconds = 40000.5;

  const QJsonObject json = JsonReport(r);
  EXPECT_EQ("gutmann", json["method"].toString());
  EXPECT_EQ(34, json["first_pass"].toInt());
  EXPECT_EQ(35, json["last_pass"].toInt());
  EXPECT_FALSE(json["finished"].toBool(true));
  EXPECT_EQ(40000.5, json["seconds"].toDouble());
  const QJsonArray passes = json["passes"].toArray();
  ASSERT_EQ(2, passes.size());
  const QJsonObject first = passes[0].toObject();
  EXPECT_EQ(34, first["number"].toInt());
  EXPECT_EQ("random", first["pattern"].toString());
  EXPECT_EQ(static_cast<qint64>(kFourTerabytes), first["bytes"].toInteger());
  EXPECT_EQ(20000.125, first["seconds"].toDouble());
  EXPECT_EQ(2, first["errors"].toInt());
  EXPECT_TRUE(first["done"].toBool());
  EXPECT_FALSE(passes[1].toObject()["done"].toBool(true));
  EXPECT_EQ(512, passes[1].toObject()["bytes"].toInteger());
  const QJsonObject verify = json["verify"].toObject();
  EXPECT_TRUE(verify["asked"].toBool());
  EXPECT_FALSE(verify["done"].toBool(true));
  EXPECT_EQ(static_cast<qint64>(kFourTerabytes - 512), verify["bytes"].toInteger());
  EXPECT_EQ(1, verify["errors"].toInt());
  ASSERT_EQ(1, verify["first_mismatch_lbas"].toArray().size());
  EXPECT_EQ(static_cast<qint64>(kFourTerabytes / 512 - 1),
            verify["first_mismatch_lbas"].toArray()[0].toInteger());
  // Counts are integers in the JSON text, never 4e+12.
  const std::string text = JsonBytes(QJsonObject{{"result", json}});
  EXPECT_NE(std::string::npos, text.find("\"bytes\": 4000000000000,")) << text;
}

}  // namespace
}  // namespace kvx
