#include "app/result_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/stop_signals.h"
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
  EXPECT_EQ(kExitDone, outcome.exitStatus);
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

TEST_F(ResultLogTest, AFailedRunOrLogGivesTheFailureStatusAndTroubleItsOwn) {
  tree_.MakeDir("folder");
  const struct {
    const char* name;
    std::string path;
    bool runFailed;
    bool trouble;
    int logError;
    ExitStatus status;
  } cases[] = {
      {"run and log done", tree_.Path("r.txt"), false, false, 0, kExitDone},
      {"read error, report still written", tree_.Path("failed.txt"), true, false, 0, kExitFailed},
      {"no such directory", tree_.Path("no-such-dir/r.txt"), false, false, ENOENT, kExitFailed},
      {"a directory", tree_.Path("folder"), false, false, EISDIR, kExitFailed},
      {"the drive in trouble", tree_.Path("trouble.txt"), false, true, 0, kExitTrouble},
      {"in trouble, but the log failed", tree_.Path("folder"), false, true, EISDIR, kExitFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchOptions options = Options(c.path, 1, true);
    const TestDoneOutcome outcome =
        HandleTestDone(options, builder_.Builder(), WriteLogFile, c.runFailed, c.trouble);
    EXPECT_EQ(1, outcome.result);
    EXPECT_TRUE(outcome.quit);
    EXPECT_EQ(c.logError, outcome.logError) << std::strerror(outcome.logError);
    EXPECT_EQ(c.status, outcome.exitStatus);
    EXPECT_EQ(c.logError == 0, std::filesystem::is_regular_file(c.path));
  }
}

// The pages without a report (the page table's) give the builder an empty
// one; with no page chosen the builder is not even asked.
TEST_F(ResultLogTest, NoPageChosenWritesAnEmptyFile) {
  for (const int32_t function : {-1}) {
    SCOPED_TRACE(function);
    const std::string path = tree_.Path("r" + std::to_string(function) + ".txt");
    LaunchOptions options = Options(path, function, false);
    EXPECT_EQ(1, HandleTestDone(options, builder_.Builder(), WriteLogFile).result);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(0u, std::filesystem::file_size(path));
  }
  EXPECT_TRUE(builder_.calls.empty());
}

// Files beyond limitBytes cannot grow while the object lives: a write fails
// with EFBIG as on a full disk, without mounting one.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limitBytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = limitBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  rlimit saved_{};
};

TEST_F(ResultLogTest, AFailedWriteLeavesTheOldReportWhole) {
  const std::string path = tree_.Path("r.txt");
  const std::string old = "the report of yesterday\r\n";
  tree_.Write("r.txt", old);
  {
    FileSizeLimit limit(old.size() + 1);
    errno = 0;
    EXPECT_FALSE(WriteLogFile(path, std::string(4096, 'n')));
    EXPECT_EQ(EFBIG, errno);
  }
  EXPECT_EQ(old, ReadBytes(path));
  // The half-written file beside it is gone.
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(tree_.root()),
                             std::filesystem::directory_iterator()));
}

TEST_F(ResultLogTest, AReplacedReportKeepsItsModeAndLinks) {
  const std::string report = tree_.Path("r.txt");
  tree_.Write("r.txt", "old");
  ASSERT_EQ(0, chmod(report.c_str(), 0640));
  tree_.Link("link.txt", report);
  ASSERT_EQ(0, mkfifo(tree_.Path("fifo").c_str(), 0600));
  // A reader is there, so the FIFO's open for writing does not wait.
  const int reader = open(tree_.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  EXPECT_TRUE(WriteLogFile(tree_.Path("link.txt"), "new"));
  EXPECT_TRUE(WriteLogFile(tree_.Path("fifo"), "piped"));

  EXPECT_EQ("new", ReadBytes(report));
  EXPECT_TRUE(std::filesystem::is_symlink(tree_.Path("link.txt")));
  struct stat st {};
  ASSERT_EQ(0, stat(report.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  char piped[16] = {};
  EXPECT_EQ(5, read(reader, piped, sizeof piped));
  EXPECT_STREQ("piped", piped);
  close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(tree_.Path("fifo")));
}

// A FIFO never holds the program: without a reader the log fails at once,
// and a reader that takes nothing is given up on at a stop signal, which
// stays on its pipe for the event loop.
TEST_F(ResultLogTest, ALogFifoNeverBlocks) {
  const std::string fifo = tree_.Path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  errno = 0;
  EXPECT_FALSE(WriteLogFile(fifo, "nobody reads this"));
  EXPECT_EQ(ENXIO, errno);
  EXPECT_EQ("no reader", LogErrorText(fifo, ENXIO));
  EXPECT_EQ(std::strerror(ENXIO), LogErrorText(tree_.Path("missing"), ENXIO));

  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int stopSignals = WatchStopSignals(1);
  ASSERT_GE(stopSignals, 0);
  DeferStopSignals();
  ASSERT_EQ(0, raise(SIGTERM));
  // More than any pipe holds, so the write must wait for the reader.
  errno = 0;
  EXPECT_FALSE(WriteLogFile(fifo, std::string(4 << 20, 'x')));
  EXPECT_EQ(EINTR, errno);
  EXPECT_EQ(SIGTERM, TakeStopSignal(stopSignals));
  close(reader);
}

}  // namespace
}  // namespace kvx
