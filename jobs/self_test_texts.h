// The names of self-test kinds and statuses: for JSON and metrics (plain
// identifiers) and for the page and the text report (UTF-8 Chinese).
#pragma once

#include "disk/drive_logs.h"

namespace kvx {

// "offline", "short", "extended", "conveyance", "selective", "vendor".
const char* SelfTestKindName(SelfTestKind kind);
// "passed", "aborted", "interrupted", "fatal_error", "failed_read", ...
const char* SelfTestStatusName(SelfTestStatus status);
// "short", "extended", "conveyance", "abort".
const char* SelfTestCommandName(SelfTestCommand command);

// "短时", "扩展", "运输", ...
const char* SelfTestKindText(SelfTestKind kind);
// "完成，无错误", "被主机中止", "失败（读取部件）", ...
const char* SelfTestStatusText(SelfTestStatus status);

}  // namespace kvx
