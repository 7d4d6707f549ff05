#include "jobs/erase_report.h"

#include <chrono>

#include "text/fill_text.h"
#include "text/number_text.h"
#include "text/report_text.h"

namespace kvx {

namespace {

// The labels line up in GBK bytes as the report defines them: four
// blanks and a full-width colon, three blanks and an ASCII colon; the
// verification's label lines up with the first.
constexpr const char* kErasedLabel = "删除的数据    ：";
constexpr const char* kElapsedLabel = "已过去的时间   : ";
constexpr const char* kVerifyLabel = "校验结果      ：";
constexpr uint64_t kGigabyteFromMiB = 1024;

}  // namespace

std::string ErasePositionText(uint64_t sector, uint32_t bytesPerSector) {
  const uint64_t mib = SectorMiB(sector, bytesPerSector);
  if (mib < kGigabyteFromMiB) return std::to_string(mib) + " MB";
  return std::to_string(mib / 1024) + " GB";
}

std::string EraseSpeedText(int32_t kbps) { return FixedText(kbps / 1024.0, 1) + " MB/s"; }

std::string PassText(int32_t pass, int32_t lastPass) {
  return std::to_string(pass) + "/" + std::to_string(lastPass);
}

std::string PercentText(int64_t percent) { return std::to_string(percent) + " %"; }

int64_t PassProgress(uint64_t position, uint64_t sectorCount) {
  if (sectorCount == 0) return 0;
  return static_cast<int64_t>(static_cast<unsigned __int128>(position) * 100 / sectorCount);
}

int64_t RunProgress(int32_t stepsDone, int32_t steps, int64_t passProgress) {
  if (steps <= 0) return 0;
  return int64_t{stepsDone} * 100 / steps + passProgress / steps;
}

std::string EraseLogTime(const std::tm& local) {
  char text[16];
  return std::string(text, std::strftime(text, sizeof text, "[%H:%M:%S]", &local));
}

std::string EraseStartMessage(const char* methodName, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "开始 %1 删除")), {wording(methodName)});
}

std::string PassStartMessage(int32_t pass, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "通过 %1")), {std::to_string(pass)});
}

std::string PassErrorsMessage(int32_t errors, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "错误：%1")), {std::to_string(errors)});
}

std::string PassTimeMessage(int64_t seconds, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "时间：%1")), {ElapsedText(seconds)});
}

std::string TotalTimeMessage(int64_t seconds, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "全部时间：%1")), {ElapsedText(seconds)});
}

std::string VerifyStartMessage(Wording wording) { return wording(KVX_TRANSLATE_NOOP("kvx", "开始校验")); }

std::string VerifyResultMessage(int32_t verifyErrors, Wording wording) {
  if (verifyErrors == 0) return wording(KVX_TRANSLATE_NOOP("kvx", "校验通过"));
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "校验错误：%1")), {std::to_string(verifyErrors)});
}

std::string EraseReport(const std::string& model, const EraseTexts& texts,
                        const std::string& verifyText, const std::vector<EraseLogRow>& rows) {
  std::string report = ReportTitle(model, "删除");
  AppendReportLine(report, {kErasedLabel, texts.position});
  AppendReportLine(report, {kElapsedLabel, texts.elapsed});
  if (!verifyText.empty()) AppendReportLine(report, {kVerifyLabel, verifyText});
  for (const EraseLogRow& row : rows) AppendReportLine(report, {row.time, "  ", row.message});
  return report;
}

EraseTexts EraseTextsOf(const EraseResult& result) {
  EraseTexts texts;
  if (result.blocksDone > 0) {
    texts.speed = EraseSpeedText(RateKBps(result.blockBytesPerSecond, 1.0));
    texts.position = ErasePositionText(result.position, result.bytesPerSector);
    texts.errors = std::to_string(EraseWriteErrors(result) + result.verify.errors);
    texts.elapsed = ElapsedText(static_cast<int64_t>(result.seconds));
  }
  texts.passProgress = PercentText(PassProgressOf(result));
  texts.runProgress = PercentText(RunProgressOf(result));
  return texts;
}

int64_t PassProgressOf(const EraseResult& result) {
  if (result.finished) return 100;
  return PassProgress(result.position, result.sectorCount);
}

int64_t RunProgressOf(const EraseResult& result) {
  if (result.finished) return 100;
  // The read-back is one step more of the run.
  const int32_t passes = result.lastPass - result.firstPass + 1;
  const int32_t steps = passes + (result.verify.asked ? 1 : 0);
  const int32_t done = result.verify.started ? passes : CurrentPass(result) - result.firstPass;
  return RunProgress(done, steps, PassProgressOf(result));
}

std::string VerifyTextOf(const EraseResult& result, Wording wording) {
  if (!result.verify.asked) return {};
  return result.finished ? VerifyResultMessage(result.verify.errors, wording) : "-";
}

std::vector<EraseLogRow> EraseLogRows(const EraseResult& result, Wording wording) {
  std::vector<EraseLogRow> rows;
  auto add = [&rows](EraseWallTime when, std::string message, int icon) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    rows.push_back({EraseLogTime(local), std::move(message), icon});
  };
  const char* method = result.method >= 0 && result.method < kEraseMethodCount
                           ? kEraseMethods[result.method].name
                           : "";
  add(result.started, EraseStartMessage(method, wording), kLogInformation);
  // Each pass's end counts the errors of the run so far.
  int32_t errors = 0;
  for (const ErasePassResult& pass : result.passes) {
    add(pass.started, PassStartMessage(pass.number, wording), kLogInformation);
    if (!pass.done) break;
    errors += pass.errors;
    add(pass.ended, PassErrorsMessage(errors, wording), errors > 0 ? kLogError : kLogNoIcon);
    add(pass.ended, PassTimeMessage(static_cast<int64_t>(pass.seconds), wording), kLogNoIcon);
  }
  if (result.verify.started) add(result.verify.startedAt, VerifyStartMessage(wording), kLogInformation);
  if (result.finished) {
    add(result.ended, TotalTimeMessage(static_cast<int64_t>(result.seconds), wording), kLogNoIcon);
    if (result.verify.asked) {
      add(result.ended, VerifyResultMessage(result.verify.errors, wording),
          result.verify.errors > 0 ? kLogError : kLogInformation);
    }
  } else if (result.end == RunEnd::kDiskGone) {
    add(result.ended, wording(kEraseDiskGoneMessage), kLogError);
  } else if (result.end == RunEnd::kWriteRefused) {
    add(result.ended, wording(kEraseDiskInUseMessage), kLogError);
  }
  return rows;
}

std::string TextReport(const EraseResult& result) {
  return EraseReport(result.model, EraseTextsOf(result), VerifyTextOf(result),
                     EraseLogRows(result));
}

}  // namespace kvx
