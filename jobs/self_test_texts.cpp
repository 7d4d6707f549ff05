#include "jobs/self_test_texts.h"

#include "platform/wording.h"

namespace kvx {
namespace {

struct KindTexts {
  const char* name;
  const char* text;
};

KindTexts TextsOf(SelfTestKind kind) {
  switch (kind) {
    case SelfTestKind::kOffline: return {"offline", KVX_TRANSLATE_NOOP("kvx", "离线收集")};
    case SelfTestKind::kShort: return {"short", KVX_TRANSLATE_NOOP("kvx", "短时")};
    case SelfTestKind::kExtended: return {"extended", KVX_TRANSLATE_NOOP("kvx", "扩展")};
    case SelfTestKind::kConveyance: return {"conveyance", KVX_TRANSLATE_NOOP("kvx", "运输")};
    case SelfTestKind::kSelective: return {"selective", KVX_TRANSLATE_NOOP("kvx", "选择性")};
    case SelfTestKind::kVendor: break;
  }
  return {"vendor", KVX_TRANSLATE_NOOP("kvx", "厂商专用")};
}

KindTexts TextsOf(SelfTestStatus status) {
  switch (status) {
    case SelfTestStatus::kPassed: return {"passed", KVX_TRANSLATE_NOOP("kvx", "完成，无错误")};
    case SelfTestStatus::kAborted: return {"aborted", KVX_TRANSLATE_NOOP("kvx", "被主机中止")};
    case SelfTestStatus::kInterrupted: return {"interrupted", KVX_TRANSLATE_NOOP("kvx", "被中断")};
    case SelfTestStatus::kFatalError: return {"fatal_error", KVX_TRANSLATE_NOOP("kvx", "致命错误")};
    case SelfTestStatus::kFailedUnknown: return {"failed_unknown", KVX_TRANSLATE_NOOP("kvx", "失败（未知部件）")};
    case SelfTestStatus::kFailedElectrical: return {"failed_electrical", KVX_TRANSLATE_NOOP("kvx", "失败（电气部件）")};
    case SelfTestStatus::kFailedServo: return {"failed_servo", KVX_TRANSLATE_NOOP("kvx", "失败（伺服/寻道部件）")};
    case SelfTestStatus::kFailedRead: return {"failed_read", KVX_TRANSLATE_NOOP("kvx", "失败（读取部件）")};
    case SelfTestStatus::kFailedHandling: return {"failed_handling", KVX_TRANSLATE_NOOP("kvx", "失败（搬运损伤）")};
    case SelfTestStatus::kFailedSegment: return {"failed_segment", KVX_TRANSLATE_NOOP("kvx", "失败（测试分段）")};
    case SelfTestStatus::kInProgress: return {"in_progress", KVX_TRANSLATE_NOOP("kvx", "进行中")};
    case SelfTestStatus::kUnknown: break;
  }
  return {"unknown", KVX_TRANSLATE_NOOP("kvx", "未知")};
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
