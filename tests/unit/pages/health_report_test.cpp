#include "pages/health_view.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

SmartAttribute Attr(uint8_t id, uint8_t worst, uint8_t threshold, int32_t raw = 0) {
  return {id, 100, worst, threshold, raw};
}

TEST(HealthView, RowsStatusesAndVerdict) {
  const struct {
    const char* what;
    std::vector<SmartAttribute> attributes;
    std::vector<AttributeStatus> statuses;
    const char* health;
    ColorRef healthColor;
  } cases[] = {
      {"reallocated sectors warn, the drive stays good",
       {Attr(1, 200, 51), Attr(5, 200, 36, 3), Attr(9, 99, 0, 4660)},
       {AttributeStatus::Ok, AttributeStatus::OkWithWarning, AttributeStatus::Ok}, "好",
       kHealthOkColor},
      {"one attribute below its threshold fails the drive",
       {Attr(1, 200, 51), Attr(7, 20, 30), Attr(9, 99, 0)},
       {AttributeStatus::Ok, AttributeStatus::Failed, AttributeStatus::Ok}, "失败",
       kHealthFailedColor},
      {"airflow temperature below its threshold is never judged",
       {Attr(190, 30, 45)}, {AttributeStatus::Ok}, "好", kHealthOkColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HealthView view = BuildHealthView(c.attributes);
    ASSERT_EQ(c.statuses.size(), view.rows.size());
    for (size_t i = 0; i < view.rows.size(); ++i) {
      EXPECT_EQ(c.statuses[i], view.rows[i].status) << i;
      EXPECT_EQ(StatusText(c.statuses[i]), view.rows[i].cells[5]) << i;
    }
    EXPECT_EQ(c.health, view.healthText);
    EXPECT_EQ(c.healthColor, view.healthColor);
  }
}

TEST(HealthView, CellTextsAndPowerOn) {
  const HealthView view = BuildHealthView({{9, 98, 97, 0, -2}, {194, 40, 30, 0, 0x0032001E}});
  ASSERT_EQ(2u, view.rows.size());
  const HealthRowTexts first{"(09) 累计通电时间计数      ", "98", "97", "0", "-2", "好"};
  EXPECT_EQ(first, view.rows[0].cells);
  EXPECT_EQ("(C2) 温度" + std::string(15, ' '), view.rows[1].cells[0]);
  EXPECT_EQ("3276830", view.rows[1].cells[4]);
  EXPECT_EQ("-2", view.powerOnText);
  EXPECT_EQ("未知", BuildHealthView({Attr(12, 100, 0)}).powerOnText);
}

TEST(HealthView, WithoutSmartNothingIsKnown) {
  const HealthView none;
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ("n/a", none.powerOnText);
  EXPECT_EQ("n/a", none.healthText);
  EXPECT_FALSE(none.healthColor.has_value());
}

TEST(HealthView, RowFormats) {
  EXPECT_EQ((CellFormat{kFormatBkColor | kFormatBold, 0, kFailedRowColor}),
            RowFormatFor(AttributeStatus::Failed));
  EXPECT_EQ((CellFormat{kFormatBkColor, 0, kWarningRowColor}),
            RowFormatFor(AttributeStatus::OkWithWarning));
  EXPECT_FALSE(RowFormatFor(AttributeStatus::Ok).has_value());
}

TEST(HealthReport, ColumnsPadToTheLongestCellInGbkBytes) {
  const HealthView view = BuildHealthView({Attr(194, 40, 0, 35), Attr(2, 200, 51, 123456)});
  std::vector<HealthRowTexts> rows;
  for (const HealthRow& r : view.rows) rows.push_back(r.cells);
  // "(C2) 温度" and its 15 blanks: 24 bytes, so the first column is 26 wide.
  const std::string report = HealthReport("KVX DISK", rows, view.powerOnText, view.healthText);
  const std::string temperature = "(C2) 温度" + std::string(15 + 2, ' ');
  const std::string throughput = "(02) 数据吞吐性能" + std::string(4 + 5, ' ');  // 21 bytes
  EXPECT_EQ(
      "Korvex Pro: KVX DISK 健康\r\n"
      "\r\n"
      "ID" + std::string(24, ' ') + "当前     最差     门限值   数据     状态     \r\n" +
      temperature + "100      40       0        35       好       \r\n" +
      throughput + "100      200      51       123456   好       \r\n"
      "\r\n"
      "通电时间              ：未知\r\n"
      "健康状态              ：好\r\n",
      report);
}

TEST(HealthReport, WidthsGrowPastNineAndStayNineWithoutRows) {
  const HealthRowTexts wide{"x", "1", "1", "1", "-2147483648", "失败"};  // 11 bytes, so 13 wide
  const std::string report = HealthReport("M", {wide}, "n/a", "n/a");
  EXPECT_NE(std::string::npos,
            report.find("\r\nID       当前     最差     门限值   数据         状态     \r\n"
                        "x        1        1        1        -2147483648  失败     \r\n"));
  EXPECT_EQ(
      "Korvex Pro: M 健康\r\n"
      "\r\n"
      "ID       当前     最差     门限值   数据     状态     \r\n"
      "\r\n"
      "通电时间              ：n/a\r\n"
      "健康状态              ：n/a\r\n",
      HealthReport("M", {}, "n/a", "n/a"));
}

// The NVMe rows fill the ID, threshold, data and status columns; the
// verdict takes the colour of its status.
TEST(HealthView, NvmeRowsAndVerdict) {
  const struct {
    const char* what;
    uint8_t warning;
    uint8_t used;
    const char* health;
    ColorRef color;
  } cases[] = {
      {"good", 0, 3, "好", kHealthOkColor},
      {"worn out", 0, 100, "警告", kHealthWarningColor},
      {"spare below threshold", kNvmeWarnSpare, 3, "失败", kHealthFailedColor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(kNvmeSmartLogSize, 0);
    bytes[0] = c.warning;
    bytes[1] = 0x43;  // 323 K
    bytes[2] = 0x01;
    bytes[3] = 5;
    bytes[4] = 10;
    bytes[5] = c.used;
    bytes[0x80] = 0x39;  // 1337 power-on hours
    bytes[0x81] = 0x05;
    bytes[0x8F] = 0x01;  // and 2^120 more
    const HealthView view = BuildNvmeHealthView(ParseNvmeSmartLog(bytes.data()));
    ASSERT_EQ(14u, view.rows.size());
    EXPECT_EQ((HealthRowTexts{"(01) 综合温度", "", "", "", "50", "好"}), view.rows[1].cells);
    const HealthRowTexts spare{"(03) 可用备用空间", "", "", "10", "5",
                               c.warning ? "失败" : "好"};
    EXPECT_EQ(spare, view.rows[2].cells);
    EXPECT_EQ(c.used >= 100 ? "警告" : "好", view.rows[3].cells[5]);
    EXPECT_EQ("1329227995784915872903807060280345913", view.powerOnText);
    EXPECT_EQ(c.health, view.healthText);
    EXPECT_EQ(c.color, view.healthColor);
  }
}

}  // namespace
}  // namespace kvx
