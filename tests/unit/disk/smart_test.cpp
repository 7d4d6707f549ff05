#include "disk/smart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/smartctl_table.h"

namespace kvx {
namespace {

using test::FakeAtaDevice;
using test::FakeDisk;
using test::LoadHexDump;

const std::string kGolden = std::string(KVX_TEST_DATA) + "/drives/";

SendCmdOutImage Image(const std::vector<uint8_t>& sector) {
  SendCmdOutImage image{};
  std::copy_n(sector.begin(), std::min<size_t>(sector.size(), 512),
              image.begin() + kSendCmdDataOffset);
  return image;
}

// A pair of SMART sectors filled slot by slot.
struct SmartSectors {
  std::vector<uint8_t> values = std::vector<uint8_t>(512, 0);
  std::vector<uint8_t> thresholds = std::vector<uint8_t>(512, 0);

  SmartSectors& Slot(int slot, uint8_t id, uint8_t current, uint8_t worst, uint8_t threshold,
                     uint64_t raw48, uint8_t thresholdId = 0) {
    uint8_t* v = values.data() + 2 + 12 * slot;
    v[0] = id;
    v[3] = current;
    v[4] = worst;
    for (int i = 0; i < 6; ++i) v[5 + i] = static_cast<uint8_t>(raw48 >> (8 * i));
    uint8_t* t = thresholds.data() + 2 + 12 * slot;
    t[0] = thresholdId ? thresholdId : id;
    t[1] = threshold;
    return *this;
  }
  std::vector<SmartAttribute> Rows() const {
    return ParseSmartAttributes(Image(values), Image(thresholds));
  }
};

TEST(SmartNames, TableTextsWithTheirBlanks) {
  struct Case {
    uint8_t id;
    std::string name;
  } cases[] = {
      {0, "此处无属性" + std::string(9, ' ')},
      {3, "马达旋转到标准转速所需时间"},
      {6, "Read Channel Margin" + std::string(7, ' ')},
      {194, "温度" + std::string(15, ' ')},
      {231, "温度" + std::string(15, ' ')},
      {221, "振动感测错误率" + std::string(8, ' ')},
      {223, "磁头伸出／缩回重试计数   "},
      {227, "转矩扩大计数"},
      {250, "读取错误重试率     "},
      {14, "(未知的属性)"},
      {229, "(未知的属性)"},
      {255, "(未知的属性)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.id));
    EXPECT_EQ(c.name, AttributeName(c.id));
  }
  EXPECT_EQ("(0C) 通电周期计数" + std::string(9, ' '), AttributeRowLabel(0x0C));
  EXPECT_EQ("(C2) 温度" + std::string(15, ' '), AttributeRowLabel(194));
  EXPECT_EQ("(FA) 读取错误重试率     ", AttributeRowLabel(250));
  EXPECT_EQ("(0E) (未知的属性)", AttributeRowLabel(14));
}

TEST(SmartRows, SkipEmptySlotsAndTakeThresholdsByPosition) {
  const std::vector<SmartAttribute> rows =
      SmartSectors()
          .Slot(0, 1, 117, 99, 6, 0x0000'0A0B0C0D)
          .Slot(4, 5, 100, 100, 36, 0, /*thresholdId=*/9)  // threshold ids are not compared
          .Slot(29, 194, 40, 30, 0, 0x0000'0032'001E)
          .Rows();
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(1, rows[0].id);
  EXPECT_EQ(117, rows[0].current);
  EXPECT_EQ(99, rows[0].worst);
  EXPECT_EQ(6, rows[0].threshold);
  EXPECT_EQ(0x0A0B0C0D, rows[0].raw);
  EXPECT_EQ(5, rows[1].id);
  EXPECT_EQ(36, rows[1].threshold);
  EXPECT_EQ(194, rows[2].id);
  EXPECT_EQ(0x0032001E, rows[2].raw);
}

TEST(SmartRows, RawIsTheLowFourBytesSigned) {
  struct Case {
    uint64_t raw48;
    int32_t raw;
  } cases[] = {
      {0x0000'8000'0000, INT32_MIN},
      {0x0000'FFFF'FFFF, -1},
      {0x0000'FFFF'FF38, -200},
      {0xFFFF'0000'0007, 7},  // bytes 4 and 5 are ignored
      {0x0000'7FFF'FFFF, INT32_MAX},
  };
  for (const Case& c : cases) {
    const std::vector<SmartAttribute> rows = SmartSectors().Slot(0, 199, 200, 200, 0, c.raw48).Rows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(c.raw, rows[0].raw) << std::hex << c.raw48;
    EXPECT_EQ(c.raw48, rows[0].raw48) << "the whole raw value is kept beside";
  }
}

// The emulated SATA drive's sectors against what smartctl -A -v 190,raw48
// printed for it in the VM rig (190 undecoded: smartctl shows it as a
// temperature by default, the Health page as the 32-bit raw).
TEST(SmartRows, EmulatedDriveMatchesSmartctl) {
  const std::vector<SmartAttribute> rows =
      ParseSmartAttributes(Image(LoadHexDump(kGolden + "smart-values-qemu-sata.hex")),
                           Image(LoadHexDump(kGolden + "smart-thresholds-qemu-sata.hex")));
  std::ifstream in(std::string(KVX_TEST_DATA) + "/smart/smartctl-attributes-qemu-sata.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<test::SmartctlRow> reference = test::ParseSmartctlAttributes(text.str());
  ASSERT_EQ(7u, reference.size());
  test::ExpectSameAttributes(reference, rows);
  EXPECT_EQ(AttributeStatus::Ok, OverallHealth(rows));
  EXPECT_EQ("1", PowerOnText(rows));
  EXPECT_EQ(-1, TemperatureFromAttributes(rows));  // it reports 190, not 194
}

TEST(SmartStatus, WorstAgainstThreshold) {
  constexpr auto Ok = AttributeStatus::Ok;
  constexpr auto Warn = AttributeStatus::OkWithWarning;
  constexpr auto Failed = AttributeStatus::Failed;
  struct Case {
    uint8_t id, worst, threshold;
    int32_t raw;
    AttributeStatus status;
  } cases[] = {
      {1, 100, 97, 0, Warn},   // 90 < 97
      {1, 100, 90, 0, Ok},     // 90 is not below 90
      {1, 96, 97, 0, Failed},
      {1, 97, 97, 0, Warn},
      {1, 0, 0, 0, Ok},        // threshold 0: never failed
      {1, 0, 0, 5, Ok},
      {5, 0, 0, 1, Warn},      // id 5 warns on any reallocation
      {5, 200, 36, 1, Warn},
      {5, 200, 36, -1, Warn},
      {5, 200, 36, 0, Ok},
      {5, 30, 36, 0, Failed},
      {190, 30, 45, 0, Ok},    // airflow temperature is never judged
      {190, 46, 45, 0, Ok},
      {194, 30, 45, 0, Failed},
      {255, 255, 229, 0, Ok},  // 255 * 90 / 100 = 229, rounded down
      {255, 255, 230, 0, Warn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.id) << " worst " << int(c.worst) << " threshold "
                                    << int(c.threshold) << " raw " << c.raw);
    EXPECT_EQ(c.status, EvaluateAttribute(c.id, c.worst, c.threshold, c.raw));
  }
}

TEST(SmartStatus, VerdictFailsOnlyOnAFailedRow) {
  SmartSectors sectors;
  sectors.Slot(0, 190, 30, 30, 45, 0).Slot(1, 5, 100, 100, 36, 3).Slot(2, 1, 100, 100, 97, 0);
  EXPECT_EQ(AttributeStatus::Ok, OverallHealth(sectors.Rows()));
  EXPECT_STREQ("好", StatusText(OverallHealth(sectors.Rows())));
  sectors.Slot(7, 7, 60, 20, 30, 0);
  EXPECT_EQ(AttributeStatus::Failed, OverallHealth(sectors.Rows()));
  EXPECT_STREQ("失败", StatusText(AttributeStatus::Failed));
  EXPECT_STREQ("好", StatusText(AttributeStatus::OkWithWarning));
  EXPECT_EQ(AttributeStatus::Ok, OverallHealth({}));
}

TEST(SmartPowerOn, LastAttributeNineWins) {
  EXPECT_EQ("未知", PowerOnText(SmartSectors().Slot(0, 12, 100, 100, 0, 9).Rows()));
  EXPECT_EQ("4660", PowerOnText(SmartSectors().Slot(3, 9, 95, 95, 0, 4660).Rows()));
  EXPECT_EQ("-2", PowerOnText(SmartSectors()
                                  .Slot(1, 9, 95, 95, 0, 100)
                                  .Slot(8, 9, 95, 95, 0, 0xFFFFFFFE)
                                  .Rows()));
}

TEST(SmartTemperature, OnlyTheLastAttribute194CountsWithItsLowByte) {
  EXPECT_EQ(-1, TemperatureFromAttributes(
                    SmartSectors().Slot(0, 190, 60, 50, 0, 40).Slot(1, 231, 60, 50, 0, 41).Rows()));
  EXPECT_EQ(45, TemperatureFromAttributes(SmartSectors().Slot(2, 194, 45, 30, 0, 0x0037'0014'002D).Rows()));
  EXPECT_EQ(38, TemperatureFromAttributes(SmartSectors()
                                              .Slot(2, 194, 45, 30, 0, 45)
                                              .Slot(5, 194, 38, 30, 0, 38)
                                              .Rows()));
  EXPECT_EQ(200, TemperatureFromAttributes(SmartSectors().Slot(0, 194, 1, 1, 0, 0xC8).Rows()));
}

TEST(SmartTemperature, ReadFromTheDriveOrMinusOne) {
  auto device = std::make_shared<FakeAtaDevice>();
  const SmartSectors sectors = SmartSectors().Slot(0, 9, 99, 99, 0, 12).Slot(1, 194, 31, 20, 0, 31);
  device->smartValues = sectors.values;
  device->smartThresholds = sectors.thresholds;
  auto disk = std::make_shared<FakeDisk>(2048, 512);
  disk->scsiResponder = [device](ScsiRequest& r) { return device->Answer(r); };
  DriveRecord record;
  record.handle = disk;
  EXPECT_EQ(31, ReadTemperature(record));

  device->smartValues.clear();  // the drive aborts every SMART command
  EXPECT_EQ(-1, ReadTemperature(record));
  EXPECT_EQ(-1, ReadTemperature(DriveRecord{}));  // no handle
}

TEST(TemperatureUnits, ConversionsTruncateTowardZero) {
  struct Case {
    int c, f;
  } toFahrenheit[] = {{25, 77}, {55, 131}, {-5, 23}, {0, 32}, {-40, -40}, {37, 98}};
  for (const Case& c : toFahrenheit) EXPECT_EQ(c.f, CelsiusToFahrenheit(c.c)) << c.c;
  struct Back {
    int f, c;
  } toCelsius[] = {{131, 55}, {100, 37}, {77, 25}, {32, 0}, {23, -5}, {20, -6}, {-40, -40}};
  for (const Back& b : toCelsius) EXPECT_EQ(b.c, FahrenheitToCelsius(b.f)) << b.f;
}

TEST(TemperatureUnits, LabelTextAndTrayValue) {
  struct Case {
    int celsius;
    int32_t units, showBoth;
    const char* text;
    std::optional<int> tray;
  } cases[] = {
      {-1, 1, 0, "-- ℃", std::nullopt},
      {-1, 2, 0, "-- ℉", std::nullopt},
      {-1, 0, 1, "-- ℉", std::nullopt},
      {45, 1, 0, "45℃", 45},
      {45, 2, 0, "113℉", 113},
      {45, 0, 0, "113℉", 113},  // any unit but 1 is Fahrenheit
      {45, 1, 1, "45℃/113℉", 45},
      {45, 2, 1, "45℃/113℉", 113},
      {0, 1, 0, "0℃", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TemperatureLabel label = FormatTemperatureLabel(c.celsius, c.units, c.showBoth);
    EXPECT_EQ(c.text, label.text);
    EXPECT_EQ(c.tray, label.trayValue);
  }
}

}  // namespace
}  // namespace kvx
