#include "jobs/self_test_texts.h"

namespace kvx {
namespace {

struct KindTexts {
  const char* name;
  const char* text;
};

KindTexts TextsOf(SelfTestKind kind) {
  switch (kind) {
    case SelfTestKind::kOffline: return {"offline", "离线收集"};
    case SelfTestKind::kShort: return {"short", "短时"};
    case SelfTestKind::kExtended: return {"extended", "扩展"};
    case SelfTestKind::kConveyance: return {"conveyance", "运输"};
    case SelfTestKind::kSelective: return {"selective", "选择性"};
    case SelfTestKind::kVendor: break;
  }
  return {"vendor", "厂商专用"};
}

KindTexts TextsOf(SelfTestStatus status) {
  switch (status) {
    case SelfTestStatus::kPassed: return {"passed", "完成，无错误"};
    case SelfTestStatus::kAborted: return {"aborted", "被主机中止"};
    case SelfTestStatus::kInterrupted: return {"interrupted", "被中断"};
    case SelfTestStatus::kFatalError: return {"fatal_error", "致命错误"};
    case SelfTestStatus::kFailedUnknown: return {"failed_unknown", "失败（未知部件）"};
    case SelfTestStatus::kFailedElectrical: return {"failed_electrical", "失败（电气部件）"};
    case SelfTestStatus::kFailedServo: return {"failed_servo", "失败（伺服/寻道部件）"};
    case SelfTestStatus::kFailedRead: return {"failed_read", "失败（读取部件）"};
    case SelfTestStatus::kFailedHandling: return {"failed_handling", "失败（搬运损伤）"};
    case SelfTestStatus::kFailedSegment: return {"failed_segment", "失败（测试分段）"};
    case SelfTestStatus::kInProgress: return {"in_progress", "进行中"};
    case SelfTestStatus::kUnknown: break;
  }
  return {"unknown", "未知"};
}

}  // namespace

const char* SelfTestKindName(SelfTestKind kind) { return TextsOf(kind).name; }
const char* SelfTestKindText(SelfTestKind kind) { return TextsOf(kind).text; }
const char* SelfTestStatusName(SelfTestStatus status) { return TextsOf(status).name; }
const char* SelfTestStatusText(SelfTestStatus status) { return TextsOf(status).text; }

const char* SelfTestCommandName(SelfTestCommand command) {
  if (const auto kind = KindOf(command)) return SelfTestKindName(*kind);
  return "abort";
}

}  // namespace kvx
