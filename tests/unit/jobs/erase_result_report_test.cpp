// The Erase page's report, log and figures as functions of a run's result.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "jobs/block_map_layout.h"
#include "jobs/erase_report.h"
#include "jobs/erase_result.h"

namespace kvx {
namespace {

// The moment of today's local clock at h:m:s, whatever the time zone.
EraseWallTime At(int h, int m, int s) {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 25;
  local.tm_hour = h;
  local.tm_min = m;
  local.tm_sec = s;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

ErasePassResult Pass(int32_t number, int32_t errors, bool done, EraseWallTime started,
                     EraseWallTime ended, double seconds) {
  ErasePassResult p;
  p.number = number;
  p.errors = errors;
  p.done = done;
  p.started = started;
  p.ended = ended;
  p.seconds = seconds;
  return p;
}

// DoD from pass 6 on a disk of 41,000 sectors.
EraseResult DoDFromSix() {
  EraseResult r;
  r.model = "QEMU HARDDISK";
  r.sectorCount = 41000;
  r.bytesPerSector = 512;
  r.method = kEraseDoD;
  r.firstPass = 6;
  r.lastPass = 7;
  r.started = At(10, 0, 0);
  return r;
}

constexpr const char* kTitle = "Korvex Pro: QEMU HARDDISK 删除\r\n\r\n";

TEST(EraseResultReport, TheReportOfEachWayARunEnds) {
  const struct {
    const char* what;
    void (*make)(EraseResult&);
    std::string report;
  } cases[] = {
      {"finished with write errors and a read-back that differs",
       [](EraseResult& r) {
         r.verify.asked = true;
         r.passes = {Pass(6, 3, true, At(10, 0, 0), At(10, 1, 5), 65.9),
                     Pass(7, 1, true, At(10, 1, 5), At(10, 2, 0), 55)};
         r.verify.started = true;
         r.verify.startedAt = At(10, 2, 0);
         r.verify.errors = 2;
         r.blocksDone = 3 * 2411;
         r.position = 41000;
         r.seconds = 150.2;
         r.finished = true;
         r.end = RunEnd::kFailed;
         r.ended = At(10, 2, 30);
       },
       std::string(kTitle) +
           "删除的数据    ：20 MB\r\n"
           "已过去的时间   : 2:30\r\n"
           "校验结果      ：校验错误：2\r\n"
           "[10:00:00]  开始 DoD 5220.22-M 删除\r\n"
           "[10:00:00]  通过 6\r\n"
           "[10:01:05]  错误：3\r\n"
           "[10:01:05]  时间：1:05\r\n"
           "[10:01:05]  通过 7\r\n"
           "[10:02:00]  错误：4\r\n"
           "[10:02:00]  时间：0:55\r\n"
           "[10:02:00]  开始校验\r\n"
           "[10:02:30]  全部时间：2:30\r\n"
           "[10:02:30]  校验错误：2\r\n"},
      {"stopped in its first pass",
       [](EraseResult& r) {
         r.passes = {Pass(6, 0, false, At(10, 0, 1), {}, 0)};
         r.blocksDone = 2000;
         r.position = 34000;
         r.seconds = 4.9;
         r.end = RunEnd::kStopped;
       },
       std::string(kTitle) +
           "删除的数据    ：16 MB\r\n"
           "已过去的时间   : 0:04\r\n"
           "[10:00:00]  开始 DoD 5220.22-M 删除\r\n"
           "[10:00:01]  通过 6\r\n"},
      {"in use at the first write",
       [](EraseResult& r) {
         r.end = RunEnd::kWriteRefused;
         r.ended = At(10, 0, 0);
       },
       std::string(kTitle) +
           "删除的数据    ：-\r\n"
           "已过去的时间   : -\r\n"
           "[10:00:00]  开始 DoD 5220.22-M 删除\r\n"
           "[10:00:00]  磁盘正在使用中，删除中止。未写入任何数据。\r\n"},
      {"the disk gone in the read-back",
       [](EraseResult& r) {
         r.verify.asked = true;
         r.passes = {Pass(6, 0, true, At(10, 0, 0), At(10, 0, 9), 9),
                     Pass(7, 0, true, At(10, 0, 9), At(10, 0, 18), 9)};
         r.verify.started = true;
         r.verify.startedAt = At(10, 0, 18);
         r.blocksDone = 2 * 2411 + 10;
         r.position = 170;
         r.seconds = 18.5;
         r.end = RunEnd::kDiskGone;
         r.ended = At(10, 0, 19);
       },
       std::string(kTitle) +
           "删除的数据    ：0 MB\r\n"
           "已过去的时间   : 0:18\r\n"
           "校验结果      ：-\r\n"
           "[10:00:00]  开始 DoD 5220.22-M 删除\r\n"
           "[10:00:00]  通过 6\r\n"
           "[10:00:09]  错误：0\r\n"
           "[10:00:09]  时间：0:09\r\n"
           "[10:00:09]  通过 7\r\n"
           "[10:00:18]  错误：0\r\n"
           "[10:00:18]  时间：0:09\r\n"
           "[10:00:18]  开始校验\r\n"
           "[10:00:19]  磁盘已不可访问（已移除或断开），删除中止。\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EraseResult r = DoDFromSix();
    c.make(r);
    EXPECT_EQ(c.report, TextReport(r));
  }
}

// The log's icons: errors and a failed read-back in red, the pass ends
// without an icon once they are clean.
TEST(EraseResultReport, LogIconsFollowTheErrorsSoFar) {
  EraseResult r = DoDFromSix();
  r.verify.asked = true;
  r.passes = {Pass(6, 0, true, At(10, 0, 0), At(10, 0, 9), 9),
              Pass(7, 2, true, At(10, 0, 9), At(10, 0, 18), 9)};
  r.verify.started = true;
  r.finished = true;
  std::vector<int> icons;
  for (const EraseLogRow& row : EraseLogRows(r)) icons.push_back(row.icon);
  EXPECT_EQ((std::vector<int>{kLogInformation, kLogInformation, kLogNoIcon, kLogNoIcon,
                              kLogInformation, kLogError, kLogNoIcon, kLogInformation, kLogNoIcon,
                              kLogInformation}),
            icons);
}

// The page's figures of a run under way: from pass 5 of 7, half of pass
// 6 is 33 + 16 %; the read-back is one step more.
TEST(EraseResultReport, FiguresAndProgressOfARunUnderWay) {
  EraseResult r;
  r.sectorCount = 1000;
  r.bytesPerSector = 4096;
  r.method = kEraseDoD;
  r.firstPass = 5;
  r.lastPass = 7;
  EXPECT_EQ("-", EraseTextsOf(r).position);
  EXPECT_EQ("0 %", EraseTextsOf(r).runProgress);
  r.passes = {Pass(5, 1, true, {}, {}, 1), Pass(6, 2, false, {}, {}, 0)};
  r.position = 500;
  r.blocksDone = 1500;
  r.blockBytesPerSecond = 42291.0 * 1024;
  r.seconds = 61;
  r.verify.errors = 0;
  const EraseTexts t = EraseTextsOf(r);
  EXPECT_EQ("41.3 MB/s", t.speed);
  EXPECT_EQ("1 MB", t.position);
  EXPECT_EQ("3", t.errors);
  EXPECT_EQ("1:01", t.elapsed);
  EXPECT_EQ("50 %", t.passProgress);
  EXPECT_EQ("49 %", t.runProgress);
  EXPECT_EQ(6, CurrentPass(r));

  r.verify.asked = true;
  r.verify.started = true;
  r.verify.errors = 4;
  EXPECT_EQ(3 * 100 / 4 + 50 / 4, RunProgressOf(r));
  EXPECT_EQ("7", EraseTextsOf(r).errors);
  EXPECT_TRUE(DriveInTrouble(r));
  EXPECT_EQ("-", VerifyTextOf(r));
  r.finished = true;
  EXPECT_EQ(100, RunProgressOf(r));
  EXPECT_EQ(100, PassProgressOf(r));
  EXPECT_EQ("校验错误：4", VerifyTextOf(r));
}

}  // namespace
}  // namespace kvx
