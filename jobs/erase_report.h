// The Erase page's texts: its values, the messages of its log, and its
// text report, built from the same texts the page shows.
#pragma once

#include "platform/wording.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "jobs/erase_result.h"
#include "jobs/surface_common.h"

namespace kvx {

// The six values as the page shows them; "-" and "0 %" before a run.
struct EraseTexts {
  std::string speed = "-";
  std::string position = "-";
  std::string errors = "-";
  std::string elapsed = "-";
  std::string passProgress = "0 %";
  std::string runProgress = "0 %";
};

// The log's icons: the index into its image list.
enum EraseLogIcon : int { kLogInformation = 0, kLogWarning = 1, kLogError = 2, kLogNoIcon = 3 };

struct EraseLogRow {
  std::string time;     // EraseLogTime
  std::string message;
  int icon = kLogNoIcon;
};

// "%d MB" of the position reached, from 1 GiB on "%d GB", in the disk's
// own sector size.
std::string ErasePositionText(uint64_t sector, uint32_t bytesPerSector);
// "%.1f MB/s" of a speed in KB/s.
std::string EraseSpeedText(int32_t kbps);
// "%d/%d" of the pass and the method's last pass.
std::string PassText(int32_t pass, int32_t lastPass);
// "%d %" of a percentage.
std::string PercentText(int64_t percent);

// The pass's progress in whole percent: position × 100 / sectorCount.
int64_t PassProgress(uint64_t position, uint64_t sectorCount);
// The run's progress in whole percent when stepsDone of steps (passes,
// and the read-back when the run verifies) are done and the current one
// stands at passProgress: stepsDone × 100 / steps + passProgress / steps.
int64_t RunProgress(int32_t stepsDone, int32_t steps, int64_t passProgress);

// The log's time column: "[%H:%M:%S]" of a local time.
std::string EraseLogTime(const std::tm& local);
// The log's messages, in that wording: "开始 %s 删除" of a marked method
// name, "通过 %d", "错误：%d", "时间：%d:%02d", "全部时间：%d:%02d", "开始校验".
std::string EraseStartMessage(const char* methodName, Wording wording = SourceWording);
std::string PassStartMessage(int32_t pass, Wording wording = SourceWording);
std::string PassErrorsMessage(int32_t errors, Wording wording = SourceWording);
std::string PassTimeMessage(int64_t seconds, Wording wording = SourceWording);
std::string TotalTimeMessage(int64_t seconds, Wording wording = SourceWording);
std::string VerifyStartMessage(Wording wording = SourceWording);
// "校验通过" when every block matched, else "校验错误：%d" of the blocks that did not.
std::string VerifyResultMessage(int32_t verifyErrors, Wording wording = SourceWording);

// The log's line for a run that ended on a disk gone, or in use at the first write.
inline constexpr const char* kEraseDiskGoneMessage =
    KVX_TRANSLATE_NOOP("kvx", "磁盘已不可访问（已移除或断开），删除中止。");
inline constexpr const char* kEraseDiskInUseMessage =
    KVX_TRANSLATE_NOOP("kvx", "磁盘正在使用中，删除中止。未写入任何数据。");

// The report: a title naming the disk, the erased data and the elapsed
// time, the verification's result when the last run verified (verifyText
// not empty), then one line per log row; every line ends in CR LF.
std::string EraseReport(const std::string& model, const EraseTexts& texts,
                        const std::string& verifyText, const std::vector<EraseLogRow>& rows);

// The six values of a run as the page shows them.
EraseTexts EraseTextsOf(const EraseResult& result);
// Progress in whole percent of the current pass (or read-back), and of the
// whole run, the read-back one step more; 100 once it has finished.
int64_t PassProgressOf(const EraseResult& result);
int64_t RunProgressOf(const EraseResult& result);
// What the page's verify figure shows: "" when the run does not verify,
// "-" until its read-back is done, then VerifyResultMessage.
std::string VerifyTextOf(const EraseResult& result, Wording wording = SourceWording);
// The run's log, in order, its times the local times of its moments; a
// run that goes on only adds rows to it. Its messages are in that wording.
std::vector<EraseLogRow> EraseLogRows(const EraseResult& result, Wording wording = SourceWording);
// EraseReport of the run.
std::string TextReport(const EraseResult& result);

}  // namespace kvx
