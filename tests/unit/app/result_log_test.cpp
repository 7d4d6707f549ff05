#include "app/result_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fakes/temp_tree.h"

namespace kvx {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A report builder that records which pages it was asked for.
struct RecordingBuilder {
  std::vector<int32_t> calls;
  std::string report = "Line 1\r\n温度：45℃\r\n";
  PageReportBuilder Builder() {
    return [this](int32_t function) {
      calls.push_back(function);
      return report;
    };
  }
};

class ResultLogTest : public testing::Test {
 protected:
  LaunchOptions Options(const std::string& logPath, int32_t function, bool quit) {
    LaunchOptions o;
    o.logPath = logPath;
    o.function = function;
    o.quitAfterRun = quit;
    return o;
  }
  test::TempTree tree_;
  RecordingBuilder builder_;
};

TEST_F(ResultLogTest, FirstEndWritesGbkReportAndQuits) {
  const std::string path = tree_.Path("r.txt");
  tree_.Write("r.txt", std::string(100, 'x'));  // an older, longer log is truncated
  LaunchOptions options = Options(path, 2, true);

  const TestDoneOutcome outcome = HandleTestDone(options, builder_.Builder(), WriteLogFile);

  EXPECT_EQ(1, outcome.result);
  EXPECT_TRUE(outcome.quit);
  EXPECT_TRUE(options.logWritten);
  EXPECT_EQ(std::vector<int32_t>{2}, builder_.calls);
  EXPECT_EQ("Line 1\r\n\xCE\xC2\xB6\xC8\xA3\xBA" "45\xA1\xE6\r\n", ReadBytes(path));
}

TEST_F(ResultLogTest, OnlyTheFirstEndCounts) {
  const std::string path = tree_.Path("r.txt");
  LaunchOptions options = Options(path, 0, true);
  ASSERT_EQ(1, HandleTestDone(options, builder_.Builder(), WriteLogFile).result);
  const std::string first = ReadBytes(path);

  builder_.report = "second run\r\n";
  const TestDoneOutcome again = HandleTestDone(options, builder_.Builder(), WriteLogFile);

  EXPECT_EQ(0, again.result);
  EXPECT_FALSE(again.quit);
  EXPECT_EQ(1u, builder_.calls.size());
  EXPECT_EQ(first, ReadBytes(path));
}

TEST_F(ResultLogTest, ShortOrMissingPathWritesNothingButStillQuits) {
  for (const char* logPath : {"", "a"}) {
    SCOPED_TRACE(logPath);
    int writes = 0;
    LaunchOptions options = Options(logPath, 0, true);
    const TestDoneOutcome outcome = HandleTestDone(
        options, builder_.Builder(), [&writes](const std::string&, std::string_view) {
          ++writes;
          return true;
        });
    EXPECT_EQ(0, writes);
    EXPECT_EQ(1, outcome.result);
    EXPECT_TRUE(outcome.quit);
    EXPECT_TRUE(options.logWritten);
  }
  EXPECT_TRUE(builder_.calls.empty());
}

TEST_F(ResultLogTest, UncreatableFileIsSkippedSilently) {
  const std::string path = tree_.Path("no-such-dir/r.txt");
  LaunchOptions options = Options(path, 1, false);

  const TestDoneOutcome outcome = HandleTestDone(options, builder_.Builder(), WriteLogFile);

  EXPECT_EQ(1, outcome.result);
  EXPECT_FALSE(outcome.quit);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(WriteLogFile(path, "x"));
}

TEST_F(ResultLogTest, PagesWithoutReportWriteAnEmptyFile) {
  for (const int32_t function : {-1, 7, 8}) {
    SCOPED_TRACE(function);
    const std::string path = tree_.Path("r" + std::to_string(function) + ".txt");
    LaunchOptions options = Options(path, function, false);
    EXPECT_EQ(1, HandleTestDone(options, builder_.Builder(), WriteLogFile).result);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(0u, std::filesystem::file_size(path));
  }
  EXPECT_TRUE(builder_.calls.empty());
}

}  // namespace
}  // namespace kvx
