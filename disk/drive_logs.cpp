#include "disk/drive_logs.h"

namespace kvx {

bool SelfTestFailed(SelfTestStatus status) {
  switch (status) {
    case SelfTestStatus::kFatalError:
    case SelfTestStatus::kFailedUnknown:
    case SelfTestStatus::kFailedElectrical:
    case SelfTestStatus::kFailedServo:
    case SelfTestStatus::kFailedRead:
    case SelfTestStatus::kFailedHandling:
    case SelfTestStatus::kFailedSegment:
      return true;
    default:
      return false;
  }
}

bool Offers(const SelfTestSupport& support, SelfTestCommand command) {
  switch (command) {
    case SelfTestCommand::kShort: return support.shortTest;
    case SelfTestCommand::kExtended: return support.extended;
    case SelfTestCommand::kConveyance: return support.conveyance;
    case SelfTestCommand::kAbort: break;
  }
  return support.any();
}

std::optional<SelfTestKind> KindOf(SelfTestCommand command) {
  switch (command) {
    case SelfTestCommand::kShort: return SelfTestKind::kShort;
    case SelfTestCommand::kExtended: return SelfTestKind::kExtended;
    case SelfTestCommand::kConveyance: return SelfTestKind::kConveyance;
    case SelfTestCommand::kAbort: break;
  }
  return std::nullopt;
}

uint32_t ExpectedMinutes(const SelfTestSupport& support, SelfTestKind kind) {
  switch (kind) {
    case SelfTestKind::kShort: return support.shortMinutes;
    case SelfTestKind::kExtended: return support.extendedMinutes;
    case SelfTestKind::kConveyance: return support.conveyanceMinutes;
    default: return 0;
  }
}

}  // namespace kvx
