#include "jobs/health_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kvx {
namespace {

constexpr int kCritical = 55;

DiskMetrics Disk(const char* serial, HealthVerdict verdict, std::optional<int> celsius,
                 bool readable = true) {
  DiskMetrics disk;
  disk.drive.devicePath = std::string("/dev/") + (*serial ? serial : "loop0");
  disk.drive.model = "HD 1";
  disk.drive.serial = serial;
  disk.readable = readable;
  disk.health.verdict = verdict;
  disk.health.temperatureCelsius = celsius;
  return disk;
}

std::string Changes(const WatchStep& step) {
  std::string text;
  for (const HealthChange& change : step.changes)
    text += std::string(change.kind == HealthChangeKind::kVerdict ? "verdict " : "temperature ") +
            change.serial + " " + change.oldState + ">" + change.newState + ";";
  return text;
}

TEST(HealthWatch, ChangesBetweenTwoRuns) {
  using V = HealthVerdict;
  struct Case {
    const char* what;
    std::vector<DiskMetrics> first, second;
    const char* changes;
  } cases[] = {
      {"a disk seen first enters the state quietly", {}, {Disk("A", V::kFailing, 70)}, ""},
      {"nothing changed", {Disk("A", V::kOk, 40)}, {Disk("A", V::kOk, 41)}, ""},
      {"verdict", {Disk("A", V::kOk, 40)}, {Disk("A", V::kFailing, 40)}, "verdict A ok>failing;"},
      {"verdict back", {Disk("A", V::kWarning, 40)}, {Disk("A", V::kOk, 40)}, "verdict A warning>ok;"},
      {"reaching the critical temperature is a crossing", {Disk("A", V::kOk, 54)},
       {Disk("A", V::kOk, 55)}, "temperature A normal>critical;"},
      {"and falling below it", {Disk("A", V::kOk, 60)}, {Disk("A", V::kOk, 54)},
       "temperature A critical>normal;"},
      {"both at once, the verdict first", {Disk("A", V::kOk, 40)}, {Disk("A", V::kWarning, 80)},
       "verdict A ok>warning;temperature A normal>critical;"},
      {"an unreadable disk keeps its state", {Disk("A", V::kOk, 40)},
       {Disk("A", V::kUnknown, std::nullopt, false)}, ""},
      {"a temperature not read keeps the last", {Disk("A", V::kOk, 60)},
       {Disk("A", V::kOk, std::nullopt)}, ""},
      {"a first temperature is no crossing", {Disk("A", V::kOk, std::nullopt)},
       {Disk("A", V::kOk, 60)}, ""},
      {"disks are told apart by serial",
       {Disk("A", V::kOk, 40), Disk("B", V::kOk, 40)},
       {Disk("B", V::kFailing, 40), Disk("A", V::kOk, 40)}, "verdict B ok>failing;"},
      {"a disk without serial by its path", {Disk("", V::kOk, std::nullopt)},
       {Disk("", V::kUnknown, std::nullopt)}, "verdict  ok>unknown;"},
  };
  for (const Case& c : cases) {
    const WatchStep first = WatchRun({}, c.first, kCritical);
    EXPECT_TRUE(first.changes.empty()) << c.what;
    // Through the state file, as two runs of the program meet.
    const std::optional<WatchState> kept = ParseWatchState(FormatWatchState(first.state));
    ASSERT_TRUE(kept) << c.what;
    const WatchStep second = WatchRun(*kept, c.second, kCritical);
    EXPECT_EQ(Changes(second), c.changes) << c.what;
    // A third run that sees the same tells nothing again.
    EXPECT_EQ(Changes(WatchRun(second.state, c.second, kCritical)), "") << c.what;
  }
}

TEST(HealthWatch, DisksNotLookedAtKeepTheirState) {
  const WatchStep first =
      WatchRun({}, {Disk("A", HealthVerdict::kOk, 40), Disk("B", HealthVerdict::kFailing, 40)},
               kCritical);
  const WatchStep onlyA = WatchRun(first.state, {Disk("A", HealthVerdict::kOk, 40)}, kCritical);
  EXPECT_EQ(onlyA.state, first.state);
  EXPECT_EQ(Changes(WatchRun(onlyA.state, {Disk("B", HealthVerdict::kOk, 40)}, kCritical)),
            "verdict B failing>ok;");
}

TEST(HealthWatch, StateFile) {
  const WatchState state = {{"model=HD 1 serial=S 2", {"ok", "critical"}},
                            {"device=/dev/loop0", {"unknown", ""}}};
  const std::string text = FormatWatchState(state);
  EXPECT_EQ(text,
            "korvex-watch-state 1\n"
            "unknown - device=/dev/loop0\n"
            "ok critical model=HD 1 serial=S 2\n");
  EXPECT_EQ(ParseWatchState(text), state);
  // A line break in a model cannot split a line of the file.
  DriveRecord odd;
  odd.model = "HD\n1";
  odd.serial = "S";
  EXPECT_EQ(WatchKey(odd), "model=HD?1 serial=S");

  EXPECT_FALSE(ParseWatchState("something else\nok normal x\n"));
  EXPECT_FALSE(ParseWatchState(""));
  // Lines cut short or empty are left out, the rest is read; no final line end is needed.
  EXPECT_EQ(ParseWatchState("korvex-watch-state 1\nok\n\nok normal\nok  x\nfailing - device=/d"),
            (WatchState{{"device=/d", {"failing", ""}}}));
}

TEST(HealthWatch, JournalFields) {
  const WatchStep step = WatchRun(WatchRun({}, {Disk("A", HealthVerdict::kOk, 50)}, kCritical).state,
                                  {Disk("A", HealthVerdict::kFailing, 57)}, kCritical);
  ASSERT_EQ(step.changes.size(), 2u);
  const std::vector<std::string> verdict = JournalFields(step.changes[0]);
  const std::vector<std::string> expected = {
      "MESSAGE=Disk /dev/A (HD 1, serial A): health verdict changed from ok to failing",
      "PRIORITY=4", "SYSLOG_IDENTIFIER=korvex", "KORVEX_EVENT=verdict", "KORVEX_DEVICE=/dev/A",
      "KORVEX_SERIAL=A", "KORVEX_OLD_STATE=ok", "KORVEX_NEW_STATE=failing",
      "KORVEX_TEMPERATURE_CELSIUS=57"};
  for (const std::string& field : expected)
    EXPECT_NE(std::find(verdict.begin(), verdict.end(), field), verdict.end()) << field;
  const std::vector<std::string> temperature = JournalFields(step.changes[1]);
  EXPECT_EQ(temperature[0],
            "MESSAGE=Disk /dev/A (HD 1, serial A): temperature 57 °C reached the critical 55 °C");
  EXPECT_NE(std::find(temperature.begin(), temperature.end(), "KORVEX_CRITICAL_CELSIUS=55"),
            temperature.end());
  // Each kind has its own MESSAGE_ID.
  auto id = [](const std::vector<std::string>& fields) {
    return *std::find_if(fields.begin(), fields.end(),
                         [](const std::string& f) { return f.rfind("MESSAGE_ID=", 0) == 0; });
  };
  EXPECT_NE(id(verdict), id(temperature));
}

}  // namespace
}  // namespace kvx
