#include "app/page_table.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

// The facts that the switch parser, the result log and --help take from
// the table, checked against what each page is known to do.
TEST(PageTable, CarriesEachTabsFacts) {
  const struct {
    PageIndex index;
    const char* keyword;
    bool startSwitch;
    bool hasReport;  // the clipboard's text report
    bool logged;     // "/LOG:" writes it
    bool findsTrouble;
    UnattendedEnd end;
  } expected[] = {
      {kPageBenchmark, "BENCHMARK", true, true, true, false, UnattendedEnd::kAfterStart},
      {kPageInfo, "INFO", false, true, true, false, UnattendedEnd::kAtHandOver},
      {kPageHealth, "HEALTH", false, true, true, true, UnattendedEnd::kAtHandOver},
      {kPageErrorScan, "ERRORSCAN", true, true, true, true, UnattendedEnd::kAfterStart},
      {kPageFolderUsage, "FOLDERUSAGE", false, true, true, false, UnattendedEnd::kNever},
      {kPageErase, "ERASE", false, true, true, true, UnattendedEnd::kNever},
      {kPageFileBenchmark, "FILEBENCHMARK", true, true, true, false, UnattendedEnd::kAfterStart},
      {kPageDiskMonitor, "DISKMONITOR", true, false, false, false, UnattendedEnd::kNever},
      {kPageAam, "AAM", false, true, false, false, UnattendedEnd::kNever},
      {kPageProfiles, "PROFILES", true, true, true, false, UnattendedEnd::kAfterStart},
      {kPageHistory, "HISTORY", false, false, false, false, UnattendedEnd::kAtHandOver},
  };
  ASSERT_EQ(std::size(expected), PageTable().size());
  for (const auto& e : expected) {
    const PageRow& row = PageTable()[e.index];
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(e.index, row.index);
    EXPECT_STREQ(e.keyword, row.keyword);
    EXPECT_EQ(e.startSwitch, row.startSwitch);
    EXPECT_EQ(e.hasReport, row.textReport != nullptr);
    EXPECT_EQ(e.logged, row.logged);
    EXPECT_EQ(e.findsTrouble, row.driveInTrouble != nullptr);
    EXPECT_NE(nullptr, row.jsonReport);
    EXPECT_EQ(e.end, row.unattendedEnd);
    EXPECT_EQ(std::string("/FUNCTION:") + e.keyword, FunctionSwitch(e.index));
  }
}

TEST(PageTable, KeywordsAreTestedInTheirOrder) {
  // ERRORSCAN is tested before HEALTH: with both present, HEALTH wins.
  EXPECT_EQ(kPageHealth, ParseProgramOptions("/FUNCTION:HEALTH /FUNCTION:ERRORSCAN").function);
  EXPECT_EQ(kPageInfo, ParseProgramOptions("/FUNCTION:INFO /FUNCTION:BENCHMARK").function);
  EXPECT_EQ(kPageAam, ParseProgramOptions("/FUNCTION:AAM /FUNCTION:DISKMONITOR").function);
}

TEST(PageTable, ResizeBitsAndHelpFollowTheRows) {
  uint32_t bits = 0;
  for (const PageRow& row : PageTable()) {
    EXPECT_EQ(0u, bits & row.resizeBit) << row.keyword << " shares a resize bit";
    bits |= row.resizeBit;
  }
  EXPECT_EQ(bits, AllResizeBits());
  EXPECT_EQ(0u, PageTable()[kPageAam].resizeBit);
  const std::string help = SwitchesHelp();
  // /START names exactly the pages it starts.
  const std::string starts = help.substr(help.find("/START"));
  for (const PageRow& row : PageTable()) {
    EXPECT_NE(std::string::npos, help.find(row.keyword));
    EXPECT_EQ(row.startSwitch, starts.find(row.keyword) != std::string::npos) << row.keyword;
  }
  // Wrapped for a terminal.
  for (size_t at = 0, end; at < help.size(); at = end + 1) {
    end = help.find('\n', at);
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);
  }
}

}  // namespace
}  // namespace kvx
