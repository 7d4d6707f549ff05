#include "app/page_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kvx {
namespace {

constexpr const char* kProgram = "/usr/bin/korvexpro ";

struct ParseCase {
  const char* name;
  std::string arguments;
  LaunchOptions expected;
};

LaunchOptions With(void (*set)(LaunchOptions&)) {
  LaunchOptions o;
  set(o);
  return o;
}

TEST(ParseLaunchOptions, Cases) {
  const std::string longPath = "/" + std::string(299, 'p');
  const ParseCase cases[] = {
      {"nothing given", "", LaunchOptions{}},
      {"one-character log name", "/LOG:a", With([](LaunchOptions& o) { o.logPath = "a"; })},
      {"two-character log name", "/LOG:ab", With([](LaunchOptions& o) { o.logPath = "ab"; })},
      {"path ends at the first blank", "/LOG:/tmp/My Files/r.txt",
       With([](LaunchOptions& o) { o.logPath = "/tmp/My"; })},
      {"path ends at a tab", "/LOG:/tmp/r.txt\t/QUIT",
       With([](LaunchOptions& o) { o.logPath = "/tmp/r.txt"; o.quitAfterRun = true; })},
      {"quotes belong to the path", "/LOG:\"/tmp/a b\"",
       With([](LaunchOptions& o) { o.logPath = "\"/tmp/a"; })},
      {"lower-case switch keeps the path's case", "/log:/Tmp/Result.TXT",
       With([](LaunchOptions& o) { o.logPath = "/Tmp/Result.TXT"; })},
      {"multibyte characters belong to the path", "/LOG:/tmp/报告.txt /QUIT",
       With([](LaunchOptions& o) { o.logPath = "/tmp/报告.txt"; o.quitAfterRun = true; })},
      {"long path cut to 259", "/LOG:" + longPath,
       With([](LaunchOptions& o) { o.logPath = "/" + std::string(258, 'p'); })},
      {"cut never splits a character", "/LOG:" + std::string(258, 'p') + "报",
       With([](LaunchOptions& o) { o.logPath = std::string(258, 'p'); })},
      {"lower-case disk", "/disk:1", With([](LaunchOptions& o) { o.diskIndex = 1; })},
      {"disk keyword at the very end", "/QUIT /DISK:",
       With([](LaunchOptions& o) { o.quitAfterRun = true; })},
      {"disk without digits", "/DISK:x", With([](LaunchOptions& o) { o.diskIndex = 0; })},
      {"disk followed by another switch", "/DISK: /QUIT",
       With([](LaunchOptions& o) { o.diskIndex = 0; o.quitAfterRun = true; })},
      {"disk with blanks and sign", "/DISK:  -3", With([](LaunchOptions& o) { o.diskIndex = -3; })},
      {"disk number beyond int", "/DISK:99999999999",
       With([](LaunchOptions& o) { o.diskIndex = INT_MAX; })},
      {"AAM is tested last", "/FUNCTION:AAM /FUNCTION:BENCHMARK",
       With([](LaunchOptions& o) { o.function = 8; })},
      {"HEALTH is tested after ERRORSCAN", "/FUNCTION:HEALTH /FUNCTION:ERRORSCAN",
       With([](LaunchOptions& o) { o.function = 2; })},
      {"unknown function", "/FUNCTION:NOTHING",
       With([](LaunchOptions& o) { o.unknownFunction = true; })},
      {"a known function beside an unknown one", "/FUNCTION:NOTHING /FUNCTION:INFO",
       With([](LaunchOptions& o) { o.function = 1; })},
      {"function letters in the log path", "/LOG:/tmp/function:x/r.txt",
       With([](LaunchOptions& o) { o.logPath = "/tmp/function:x/r.txt"; })},
      {"any text holding START", "/STARTNOW", With([](LaunchOptions& o) { o.startRun = 1; })},
      {"quit and minimize in any case", "/Minimize /quit",
       With([](LaunchOptions& o) { o.quitAfterRun = true; o.startHidden = true; })},
      {"unattended run", "/DISK:1 /FUNCTION:BENCHMARK /START /LOG:/tmp/result.txt /QUIT",
       With([](LaunchOptions& o) {
         o.diskIndex = 1;
         o.function = 0;
         o.startRun = 1;
         o.logPath = "/tmp/result.txt";
         o.quitAfterRun = true;
       })},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, ParseProgramOptions(kProgram + c.arguments));
  }
}

TEST(ParseLaunchOptions, EachFunctionKeywordSelectsItsTab) {
  const struct {
    const char* keyword;
    int32_t function;
  } keywords[] = {{"BENCHMARK", 0}, {"INFO", 1},          {"HEALTH", 2},
                  {"ERRORSCAN", 3}, {"FOLDERUSAGE", 4},   {"ERASE", 5},
                  {"FILEBENCHMARK", 6}, {"DISKMONITOR", 7}, {"aam", 8},
                  {"PROFILES", 9}, {"history", 10}};
  for (const auto& k : keywords) {
    SCOPED_TRACE(k.keyword);
    EXPECT_EQ(k.function, ParseProgramOptions(kProgram + std::string("/FUNCTION:") + k.keyword).function);
    // The switch named in messages chooses the same tab.
    EXPECT_EQ(k.function, ParseProgramOptions(std::string(FunctionSwitch(k.function))).function);
  }
  EXPECT_TRUE(FunctionSwitch(-1).empty());
  EXPECT_TRUE(FunctionSwitch(11).empty());
}

TEST(JoinCommandLine, JoinsTheArgumentsWithSingleBlanks) {
  char program[] = "/opt/start/quit/korvexpro";
  char disk[] = "/DISK:1";
  char log[] = "/LOG:/tmp/My Files/r.txt";
  char* argv[] = {program, disk, log, nullptr};
  const std::string line = JoinCommandLine(3, argv);
  EXPECT_EQ("/DISK:1 /LOG:/tmp/My Files/r.txt", line);
  const LaunchOptions options = ParseProgramOptions(line);
  EXPECT_EQ("/tmp/My", options.logPath);
  EXPECT_EQ(0, options.startRun);  // the program path holds no switches
  EXPECT_FALSE(options.quitAfterRun);
}

TEST(ParseLaunchOptions, TheLogPathHoldsNoSwitches) {
  const LaunchOptions o =
      ParseProgramOptions("/FUNCTION:INFO /LOG:/srv/quit/start/minimize/disk:7/r.txt");
  EXPECT_EQ("/srv/quit/start/minimize/disk:7/r.txt", o.logPath);
  EXPECT_EQ(1, o.function);
  EXPECT_EQ(-1, o.diskIndex);
  EXPECT_EQ(0, o.startRun);
  EXPECT_FALSE(o.quitAfterRun);
  EXPECT_FALSE(o.startHidden);
  // Switches after the path still count.
  EXPECT_TRUE(ParseProgramOptions("/LOG:/tmp/r.txt /QUIT").quitAfterRun);
}

}  // namespace
}  // namespace kvx
