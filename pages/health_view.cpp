#include "pages/health_view.h"

#include "jobs/self_test_texts.h"
#include "text/fill_text.h"

namespace kvx {
namespace {

std::optional<ColorRef> VerdictColor(HealthVerdict verdict) {
  switch (verdict) {
    case HealthVerdict::kFailing:
      return kHealthFailedColor;
    case HealthVerdict::kWarning:
      return kHealthWarningColor;
    case HealthVerdict::kOk:
      return kHealthOkColor;
    case HealthVerdict::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

const std::array<HealthColumn, kHealthColumnCount> kHealthColumns = {{
    {kHealthHeadings[0], 190, Rgb(224, 224, 224)},
    {kHealthHeadings[1], 55, std::nullopt},
    {kHealthHeadings[2], 55, Rgb(240, 240, 240)},
    {kHealthHeadings[3], 70, std::nullopt},
    {kHealthHeadings[4], 60, Rgb(240, 240, 240)},
    {kHealthHeadings[5], 50, std::nullopt},
}};

HealthView HealthViewOf(const HealthResult& result) {
  return {HealthRowsOf(result), PowerOnTextOf(result), VerdictTextOf(result),
          VerdictColor(result.verdict)};
}

HealthView BuildHealthView(const std::vector<SmartAttribute>& attributes) {
  return HealthViewOf(HealthFromAttributes(attributes));
}

HealthView BuildNvmeHealthView(const NvmeSmartLog& log) {
  return HealthViewOf(HealthFromNvmeLog(log));
}

std::string NoSmartText(const DriveRecord* drive, const HealthResult& result, Wording wording) {
  if (result.source != HealthSource::kNone) return {};
  if (!drive) return wording(KVX_TRANSLATE_NOOP("kvx", "未选择磁盘"));
  if (AnnouncesHealth(*drive)) return wording(KVX_TRANSLATE_NOOP("kvx", "无法读取 SMART 数据"));
  if (drive->featSmart == FeatureFlag::kNotSupported)
    return wording(KVX_TRANSLATE_NOOP("kvx", "此磁盘不支持 SMART"));
  return wording(KVX_TRANSLATE_NOOP("kvx", "此磁盘不回应 ATA 命令（USB 桥接、SCSI 磁盘或映像文件），没有 SMART 数据"));
}

namespace {

struct PanelTexts {
  std::string brief;
  std::string detail;
};

// "剩余约 3 分钟" while the page's run goes on.
std::string PercentLeft(int percent, Wording wording) {
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "剩余 %1%")), {std::to_string(percent)});
}

PanelTexts RunningTexts(const SelfTestProgress& p, Wording wording) {
  if (p.aborting)
    return {wording(KVX_TRANSLATE_NOOP("kvx", "正在中止…")),
            wording(KVX_TRANSLATE_NOOP("kvx", "已发出中止命令，等待驱动器结束自检"))};
  const std::string left =
      p.timeLeft ? Fill(wording(KVX_TRANSLATE_NOOP("kvx", "剩余约 %1 分钟")),
                        {std::to_string((p.timeLeft->count() + 59) / 60)})
                 : PercentLeft(p.remainingPercent, wording);
  return {left, Fill(wording(KVX_TRANSLATE_NOOP("kvx", "%1自检进行中，%2；退出程序不会中止驱动器的自检")),
                     {wording(SelfTestKindText(p.kind)), left})};
}

PanelTexts IdleTexts(const DriveLogs& logs, Wording wording) {
  if (logs.state.running) {
    const std::string left = PercentLeft(logs.state.remainingPercent, wording);
    return {Fill(wording(KVX_TRANSLATE_NOOP("kvx", "自检中，%1")), {left}),
            Fill(wording(KVX_TRANSLATE_NOOP("kvx", "驱动器正在自检，%1")), {left})};
  }
  if (!logs.selfTestLogRead) {
    const std::string unread = wording(KVX_TRANSLATE_NOOP("kvx", "无法读取自检日志"));
    return {unread, unread};
  }
  if (logs.selfTests.empty())
    return {wording(KVX_TRANSLATE_NOOP("kvx", "尚无自检记录")),
            wording(KVX_TRANSLATE_NOOP("kvx", "驱动器的自检日志中没有记录"))};
  const SelfTestEntry& last = logs.selfTests.front();
  const std::string kind = wording(SelfTestKindText(last.kind));
  const std::string status = wording(SelfTestStatusText(last.status));
  return {Fill(wording(KVX_TRANSLATE_NOOP("kvx", "上次：%1")), {status}),
          last.firstErrorLba
              ? Fill(wording(KVX_TRANSLATE_NOOP("kvx", "上次自检：%1，%2，首个错误 LBA %3")),
                     {kind, status, std::to_string(*last.firstErrorLba)})
              : Fill(wording(KVX_TRANSLATE_NOOP("kvx", "上次自检：%1，%2")), {kind, status})};
}

}  // namespace

SelfTestPanel SelfTestPanelOf(const DriveRecord* drive, const HealthResult& result,
                              const std::optional<SelfTestProgress>& progress, Wording wording) {
  SelfTestPanel panel;
  const DriveLogs& logs = result.logs;
  panel.reason = NoSmartText(drive, result, wording);
  if (!panel.reason.empty()) return panel;
  panel.logsShown = true;
  if (!logs.support.any()) {
    panel.reason = wording(KVX_TRANSLATE_NOOP("kvx", "此驱动器不支持自检"));
    return panel;
  }
  panel.buttonsShown = true;
  const bool running = progress.has_value() || logs.state.running;
  panel.shortEnabled = !running && logs.support.shortTest;
  panel.extendedEnabled = !running && logs.support.extended;
  panel.conveyanceEnabled = !running && logs.support.conveyance;
  panel.abortEnabled = running && !(progress && progress->aborting);
  panel.progressShown = running;
  const int remaining = progress ? progress->remainingPercent : logs.state.remainingPercent;
  panel.progressPercent = running ? 100 - remaining : 0;
  const PanelTexts texts = progress ? RunningTexts(*progress, wording) : IdleTexts(logs, wording);
  panel.text = texts.brief;
  panel.detail = texts.detail;
  return panel;
}

std::optional<CellFormat> RowFormatFor(AttributeStatus status) {
  switch (status) {
    case AttributeStatus::Failed:
      return CellFormat{kFormatBkColor | kFormatBold, 0, kFailedRowColor};
    case AttributeStatus::OkWithWarning:
      return CellFormat{kFormatBkColor, 0, kWarningRowColor};
    case AttributeStatus::Ok:
      break;
  }
  return std::nullopt;
}

}  // namespace kvx
