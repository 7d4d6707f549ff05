// The AAM tab driven through its buttons over a fake ATA drive that keeps
// the level SET FEATURES gives it, and over a loop device without AAM.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/resources.h"
#include "disk/disk_enumeration.h"
#include "jobs/power_scheme.h"
#include "jobs/run_guard.h"
#include "pages/aam_page.h"
#include "jobs/aam_sweep_scale.h"
#include "pages/aam_sweep_chart.h"
#include "pages/speed_graph.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/fake_ata_device.h"
#include "tests/fakes/fake_disk.h"
#include "tests/fakes/fake_disk_system.h"
#include "tests/gui/benchmark_page_rig.h"
#include "tests/gui/page_drives.h"
#include "tests/gui/pixel_count.h"
#include "tests/gui/screenshot.h"
#include "tests/integration/loop_device.h"

namespace kvx {
namespace {

using test::CountPixels;
using test::FakeAtaDevice;
using test::FakeDisk;
using test::MainWindowStandIn;
using test::SaveScreenshot;
using test::WaitUntil;

constexpr uint16_t kAamEnabledBit = 1u << 9;
// Enough sectors that the access positions spread over the disk.
constexpr uint64_t kSectors = 40000;

// A drive whose IDENTIFY word 94 follows the levels SET FEATURES sends;
// refuseLevel makes the controller reject that one level.
struct AamDrive {
  explicit AamDrive(uint16_t word94, FeatureFlag featAam = FeatureFlag::kSupported,
                    uint16_t word86 = kAamEnabledBit) {
    ata->identify.assign(512, 0);
    SetWord(86, word86);
    SetWord(94, word94);
    disk->SetSparseSize(kSectors);
    disk->scsiResponder = [this](ScsiRequest& r) {
      if (r.cdb[0] == 0x85 && r.cdb[14] == 0xEF && r.cdb[4] == 0x42) {
        levelsSent.push_back(r.cdb[6]);
        if (r.cdb[6] == refuseLevel) return false;
        if (!ata->identify.empty()) ata->identify[2 * 94] = r.cdb[6];
        level = r.cdb[6];
      }
      return ata->Answer(r);
    };
    record.handle = disk;
    record.devicePath = disk->Path();
    record.model = "KVX AAM DRIVE";
    record.sectorCount = kSectors;
    record.bytesPerSector = 512;
    record.featAam = featAam;
    level = word94 & 0xFF;
  }
  AamDrive(const AamDrive&) = delete;
  AamDrive& operator=(const AamDrive&) = delete;

  void SetWord(int i, uint16_t v) {
    ata->identify[2 * i] = v & 0xFF;
    ata->identify[2 * i + 1] = v >> 8;
  }
  int CurrentLevel() const { return ata->identify[2 * 94]; }

  std::shared_ptr<FakeAtaDevice> ata = std::make_shared<FakeAtaDevice>();
  std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>(1, 512, "/dev/sdq");
  DriveRecord record;
  std::vector<int> levelsSent;
  int refuseLevel = -1;
  std::atomic<int> level;  // the level the drive works at, for its reads
};

// The page as the main window holds it, with the other disk tests' Start
// button and the main window's guarded controls.
struct AamPageRig {
  explicit AamPageRig(DriveRecord* disk) {
    shell.system = &system;
    shell.exclusiveStarts.Assign({page.testButton(), window.otherStart(0)});
    test::SizeAsTabPage(page);
    page.HandDisk(disk, &settings);
  }

  bool WaitForIdle() { return WaitUntil([&] { return !page.Running(); }); }
  bool GuardReleased() const { return window.Released(); }
  bool GuardHolds() const { return window.Held(); }
  QStringList Values() const { return page.ValueTexts(); }

  MainWindowStandIn window{1};
  test::FakeDiskSystem system;
  ShellState shell;
  AppSettings settings;
  CTools page{shell, 0};
};

TEST(AamPage, ShowsTheDrivesLevels) {
  struct Case {
    const char* name;
    FeatureFlag feat;
    uint16_t word86;
    bool identifyFails;
    QStringList values;  // current, default, new (the slider's level), average
    int slider;
    bool usable, boxTicked;
  };
  const Case cases[] = {
      {"on", FeatureFlag::kSupported, kAamEnabledBit, false, {"254", "128", "254", ""}, 254,
       true, true},
      {"off", FeatureFlag::kSupported, 0, false, {"254", "128", "254", ""}, 254, true, false},
      {"identify fails", FeatureFlag::kSupported, kAamEnabledBit, true,
       {"255", "-1", "254", ""}, 254, true, false},
      {"not supported", FeatureFlag::kNotSupported, 0, false, {"n/a", "n/a", "254", ""}, 254,
       false, false},
      {"unknown", FeatureFlag::kUnknown, 0, false, {"n/a", "n/a", "254", ""}, 254, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AamDrive drive(0x80FE, c.feat, c.word86);
    drive.SetWord(94, 0x80FE);
    if (c.identifyFails) drive.ata->identify.clear();
    AamPageRig rig(&drive.record);
    EXPECT_EQ(c.values, rig.Values());
    EXPECT_EQ(c.slider, rig.page.slider()->value());
    EXPECT_EQ(c.usable, rig.page.setButton()->isEnabled());
    EXPECT_EQ(c.usable, rig.page.sweepButton()->isEnabled());
    EXPECT_EQ(c.usable, rig.page.slider()->isEnabled());
    EXPECT_EQ(c.boxTicked, rig.page.enabledBox()->isChecked());
    EXPECT_TRUE(rig.page.testButton()->isEnabled());  // Test works on every disk
    if (!c.usable) {
      EXPECT_TRUE(drive.ata->commands.empty());
    }
  }
}

TEST(AamPage, BoxOnlyShowsTheDrivesState) {
  AamDrive drive(0x80FE);
  AamPageRig rig(&drive.record);
  rig.page.enabledBox()->click();
  EXPECT_TRUE(rig.page.enabledBox()->isChecked());
  EXPECT_TRUE(drive.levelsSent.empty());
}

TEST(AamPage, SetShowsWhatTheDriveNowReports) {
  struct Case {
    int refuse;
    const char* current;
    bool errorShown;
  };
  for (const Case& c : {Case{-1, "200", false}, Case{200, "254", true}}) {
    SCOPED_TRACE(c.refuse);
    AamDrive drive(0x80FE);
    drive.refuseLevel = c.refuse;
    AamPageRig rig(&drive.record);
    rig.page.slider()->setValue(200);
    EXPECT_EQ("200", rig.Values()[2]);
    testing::internal::CaptureStderr();
    rig.page.setButton()->click();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.errorShown, err.find("AAM 设置错误") != std::string::npos) << err;
    EXPECT_EQ(std::vector<int>{200}, drive.levelsSent);
    EXPECT_EQ(c.current, rig.Values()[0].toStdString());
    EXPECT_EQ(c.errorShown ? 0 : 1, int(rig.system.rescans.size()));
  }
}

TEST(AamPage, TestRunsToTheEndWithAndWithoutAam) {
  for (FeatureFlag feat : {FeatureFlag::kSupported, FeatureFlag::kUnknown}) {
    SCOPED_TRACE(int(feat));
    AamDrive drive(0x80FE, feat);
    AamPageRig rig(&drive.record);
    rig.page.testButton()->click();
    EXPECT_TRUE(rig.page.Running());
    EXPECT_FALSE(rig.page.testButton()->isEnabled());
    EXPECT_FALSE(rig.page.setButton()->isEnabled());
    EXPECT_FALSE(rig.page.sweepButton()->isEnabled());
    EXPECT_TRUE(rig.GuardHolds());
    ASSERT_TRUE(rig.WaitForIdle());
    EXPECT_GT(CountPixels(rig.page.chart()->grab().toImage(), qRgb(255, 255, 0)), 0);
    EXPECT_EQ(100, rig.page.progress()->value());  // full once the run is done
    EXPECT_TRUE(rig.Values()[3].endsWith(" ms")) << rig.Values()[3].toStdString();
    EXPECT_FALSE(rig.page.LastRunFailed());
    EXPECT_TRUE(rig.GuardReleased());
    EXPECT_TRUE(rig.page.testButton()->isEnabled());
    EXPECT_EQ(feat == FeatureFlag::kSupported, rig.page.setButton()->isEnabled());
    // 800 reads after the first, all on the disk, no level sent.
    int reads = 0;
    for (const auto& t : drive.disk->transfers()) reads += !t.write;
    EXPECT_EQ(kAccessSamples + 1, reads);
    EXPECT_TRUE(drive.levelsSent.empty());

    // A second test reads the same positions, so the averages compare.
    rig.page.testButton()->click();
    ASSERT_TRUE(rig.WaitForIdle());
    const auto& transfers = drive.disk->transfers();
    ASSERT_EQ(2 * (kAccessSamples + 1), int(transfers.size()));
    for (int i = 0; i <= kAccessSamples; ++i)
      ASSERT_EQ(transfers[i].offset, transfers[i + kAccessSamples + 1].offset) << i;
  }
}

TEST(AamPage, ReadErrorEndsTheTestAndKeepsTheAverage) {
  AamDrive drive(0x80FE);
  AamPageRig rig(&drive.record);
  rig.page.testButton()->click();
  ASSERT_TRUE(rig.WaitForIdle());
  const QString first = rig.Values()[3];
  drive.disk->FailReads(512, kSectors * 512);
  testing::internal::CaptureStderr();
  rig.page.testButton()->click();
  ASSERT_TRUE(rig.WaitForIdle());
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find("读取错误！ \n测试中止。"));
  EXPECT_TRUE(rig.page.LastRunFailed());
  EXPECT_EQ(first, rig.Values()[3]);
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_TRUE(rig.page.setButton()->isEnabled());
}

// Another disk test holds the guard: nothing on this page may send a level.
TEST(AamPage, AnotherRunDisablesSetAndSweep) {
  AamDrive drive(0x80FE);
  AamPageRig rig(&drive.record);
  bool switched = false;
  const StartButtonList starts = rig.shell.exclusiveStarts.controls();
  BeginExclusiveTest(switched, starts);
  EXPECT_FALSE(rig.page.testButton()->isEnabled());
  EXPECT_FALSE(rig.page.setButton()->isEnabled());
  EXPECT_FALSE(rig.page.sweepButton()->isEnabled());
  EndExclusiveTest(switched, starts);
  EXPECT_TRUE(rig.page.setButton()->isEnabled());
  EXPECT_TRUE(rig.page.sweepButton()->isEnabled());
}

TEST(AamPage, SweepMeasuresEveryLevelAndRestoresTheDrivesOwn) {
  AamDrive drive(0x80C8);  // current 200
  // Quieter levels seek slower: each read takes 2 us per level below 255.
  drive.disk->onTransfer = [&drive](const FakeDisk::Transfer&) {
    std::this_thread::sleep_for(std::chrono::microseconds(2 * (255 - drive.level)));
  };
  AamPageRig rig(&drive.record);
  rig.page.sweepButton()->click();
  EXPECT_EQ("停止", rig.page.sweepButton()->text());
  EXPECT_TRUE(rig.page.sweepButton()->isEnabled());
  EXPECT_TRUE(rig.GuardHolds());
  ASSERT_TRUE(rig.WaitForIdle());
  const std::vector<int> levels = AamSweepLevels();
  std::vector<int> expectedSent = levels;
  expectedSent.push_back(200);
  EXPECT_EQ(expectedSent, drive.levelsSent);
  EXPECT_EQ(100, rig.page.progress()->value());
  ASSERT_EQ(levels.size(), rig.page.sweepPoints().size());
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(levels[i], rig.page.sweepPoints()[i].level);
    EXPECT_GE(rig.page.sweepPoints()[i].averageMs, 0.0);
  }
  // Each level was measured after the drive had been given it.
  EXPECT_GT(rig.page.sweepPoints().front().averageMs,
            rig.page.sweepPoints().back().averageMs + 0.15);
  EXPECT_EQ(200, drive.CurrentLevel());
  EXPECT_EQ("200", rig.Values()[0]);
  EXPECT_EQ("扫描", rig.page.sweepButton()->text());
  EXPECT_TRUE(rig.GuardReleased());
  EXPECT_FALSE(rig.page.LastRunFailed());
  std::string report;
  rig.page.AppendReport(report);
  EXPECT_EQ(0u, report.find("Korvex Pro: KVX AAM DRIVE AAM\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\n254       "));
  EXPECT_NE(std::string::npos, report.find("原值      200\r\n"));
  SaveScreenshot(rig.page.grab().toImage(), "aam_page_after_sweep");
}

TEST(AamPage, SweepRestoresTheLevelAfterAStopAndAfterAnError) {
  enum class End { kStop, kRefusedLevel, kReadError };
  struct Case {
    const char* name;
    End end;
    const char* message;
  };
  const Case cases[] = {
      {"stop", End::kStop, nullptr},
      {"refused level", End::kRefusedLevel, "AAM 设置错误"},
      {"read error", End::kReadError, "读取错误！ \n测试中止。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AamDrive drive(0x80E6);  // current 230
    if (c.end == End::kRefusedLevel) drive.refuseLevel = 144;
    if (c.end == End::kReadError) drive.disk->FailReads(512, kSectors * 512);
    AamPageRig rig(&drive.record);
    testing::internal::CaptureStderr();
    rig.page.sweepButton()->click();
    if (c.end == End::kStop) {
      ASSERT_TRUE(WaitUntil([&] { return rig.page.sweepPoints().size() >= 2; }));
      rig.page.sweepButton()->click();
      EXPECT_FALSE(rig.page.Running());
    }
    ASSERT_TRUE(rig.WaitForIdle());
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message) {
      EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
    EXPECT_EQ(c.end != End::kStop, rig.page.LastRunFailed());
    ASSERT_FALSE(drive.levelsSent.empty());
    EXPECT_EQ(230, drive.levelsSent.back());
    EXPECT_EQ(230, drive.CurrentLevel());
    EXPECT_EQ("230", rig.Values()[0]);
    EXPECT_LT(rig.page.sweepPoints().size(), AamSweepLevels().size());
    EXPECT_TRUE(rig.GuardReleased());
    EXPECT_TRUE(rig.page.sweepButton()->isEnabled());
    if (c.end == End::kStop) {
      // The stopped worker's late answer changes nothing for the next run.
      rig.page.testButton()->click();
      ASSERT_TRUE(rig.WaitForIdle());
      EXPECT_FALSE(rig.page.LastRunFailed());
      EXPECT_EQ(230, drive.CurrentLevel());
    }
  }
}

// A level the drive could not be given back (AAM off, a vendor level)
// refuses the sweep before anything is sent.
TEST(AamPage, SweepRefusedWithoutALevelToRestore) {
  struct Case {
    uint16_t word86, word94;
  };
  for (const Case& c : {Case{0, 0x80FE}, Case{kAamEnabledBit, 0x8000}}) {
    AamDrive drive(c.word94, FeatureFlag::kSupported, c.word86);
    AamPageRig rig(&drive.record);
    testing::internal::CaptureStderr();
    rig.page.sweepButton()->click();
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("扫描后无法恢复原值"));
    EXPECT_FALSE(rig.page.Running());
    EXPECT_TRUE(drive.levelsSent.empty());
  }
}

// Closing the program mid-sweep gives the drive its level back too.
TEST(AamPage, CloseRunRestoresTheLevel) {
  AamDrive drive(0x80E6);
  {
    AamPageRig rig(&drive.record);
    rig.page.sweepButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !rig.page.sweepPoints().empty(); }));
    rig.page.CloseRun();
    EXPECT_FALSE(rig.page.Running());
  }
  EXPECT_EQ(230, drive.levelsSent.back());
  EXPECT_EQ(230, drive.CurrentLevel());
}

// The sweep chart draws each level's average where the scale puts it, and
// a new set of points replaces the old picture.
TEST(AamSweepChart, DrawsThePointsOnItsScale) {
  CAamSweepChart chart;
  chart.resize(240, 110);
  std::vector<AamSweepPoint> points;
  for (int level : AamSweepLevels()) points.push_back({level, 4.0 + (254 - level) * 0.1});
  chart.SetPoints(points);
  EXPECT_EQ(20, chart.scaleMaxMs());  // the slowest, 16.6 ms, rounded up
  const QImage picture = chart.picture();
  const QRgb yellow = qRgb(255, 255, 0);
  for (const AamSweepPoint& p : points) {
    const ChartPoint at = AamSweepPlotPoint(chart.plot(), chart.scaleMaxMs(), p.level, p.averageMs);
    EXPECT_EQ(yellow, picture.pixel(at.x, at.y)) << p.level;
  }
  SaveScreenshot(picture, "aam_sweep_chart");
  chart.SetPoints({});
  EXPECT_EQ(0, CountPixels(chart.picture(), yellow));
}

TEST(AamPage, LoopDeviceWithoutAam) {
  KVX_ATTACH_LOOP(loop, kSectors * 512);
  LinuxDiskSystem system({loop.device()});
  DiskTable table;
  EnumerateDisks(system, table);
  ASSERT_EQ(1, table.count);
  DriveRecord& disk = table.records[0];
  AamPageRig rig(&disk);
  EXPECT_EQ("n/a", rig.Values()[0]);
  // The new value is where the slider stands, though it cannot move.
  EXPECT_FALSE(rig.page.slider()->isEnabled());
  EXPECT_EQ(QString::number(rig.page.slider()->value()), rig.Values()[2]);
  EXPECT_FALSE(rig.page.setButton()->isEnabled());
  EXPECT_FALSE(rig.page.sweepButton()->isEnabled());
  rig.page.testButton()->click();
  ASSERT_TRUE(rig.WaitForIdle());
  EXPECT_FALSE(rig.page.LastRunFailed());
  EXPECT_TRUE(rig.Values()[3].endsWith(" ms"));
  EXPECT_EQ(100, rig.page.progress()->value());
  const QImage chart = rig.page.chart()->grab().toImage();
  EXPECT_GT(CountPixels(chart, qRgb(255, 255, 0)), 0);  // the access dots
  // Access times alone: no rate labels left of the plot.
  const PlotArea plot = rig.page.chart()->plot();
  EXPECT_EQ(0, CountPixels(chart, qRgb(0, 0, 0), QRect(0, 0, plot.left - 3, chart.height())));
  SaveScreenshot(rig.page.grab().toImage(), "aam_page_without_aam");
}

}  // namespace
}  // namespace kvx
