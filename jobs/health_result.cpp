#include "jobs/health_result.h"

#include <limits>

#include "disk/ata_channel.h"
#include "disk/self_test.h"

namespace kvx {
namespace {

HealthVerdict VerdictOf(AttributeStatus status) {
  switch (status) {
    case AttributeStatus::Failed:
      return HealthVerdict::kFailing;
    case AttributeStatus::OkWithWarning:
      return HealthVerdict::kWarning;
    case AttributeStatus::Ok:
      break;
  }
  return HealthVerdict::kOk;
}

std::optional<int64_t> Int64Of(const NvmeCounter& counter) {
  if (counter.high != 0 || counter.low > uint64_t{std::numeric_limits<int64_t>::max()})
    return std::nullopt;
  return static_cast<int64_t>(counter.low);
}

template <class T>
std::optional<T> KnownUnless(T value, T unknown) {
  return value == unknown ? std::nullopt : std::optional<T>(value);
}

}  // namespace

HealthResult HealthFromAttributes(const std::vector<SmartAttribute>& attributes) {
  HealthResult result;
  result.source = HealthSource::kAta;
  for (const SmartAttribute& a : attributes)
    result.attributes.push_back({a.id, a.current, a.worst, a.threshold, a.raw,
                                 EvaluateAttribute(a.id, a.worst, a.threshold, a.raw), a.raw48});
  result.verdict = VerdictOf(OverallHealth(attributes));
  for (const SmartAttribute& a : attributes)
    if (a.id == kAttrPowerOnHours) result.powerOnHours = a.raw;
  result.temperatureCelsius = KnownUnless(TemperatureFromAttributes(attributes), -1);
  return result;
}

HealthResult HealthFromNvmeLog(const NvmeSmartLog& log) {
  HealthResult result;
  result.source = HealthSource::kNvme;
  result.nvme = log;
  result.verdict = VerdictOf(NvmeVerdict(NvmeHealthRows(log), log));
  result.powerOnHours = Int64Of(log.powerOnHours);
  result.temperatureCelsius = KnownUnless(NvmeCelsius(log), -1);
  return result;
}

void ApplyDriveLogs(HealthResult& result, DriveLogs logs) {
  result.logs = std::move(logs);
  if (LastSelfTestFailed(result)) result.verdict = HealthVerdict::kFailing;
}

bool LastSelfTestFailed(const HealthResult& result) {
  return !result.logs.selfTests.empty() && SelfTestFailed(result.logs.selfTests.front().status);
}

bool AnnouncesHealth(const DriveRecord& drive) {
  return drive.nvme || drive.featSmart == FeatureFlag::kSupported;
}

HealthResult ReadHealth(const DriveRecord& drive) {
  HealthResult result;
  if (drive.nvme) {
    NvmeSmartLog log;
    if (ReadNvmeSmartLog(drive, log)) {
      result = HealthFromNvmeLog(log);
      ApplyDriveLogs(result, ReadNvmeLogs(drive));
    }
  } else if (drive.featSmart == FeatureFlag::kSupported) {
    SendCmdOutImage values{}, thresholds{};
    if (ReadSmartData(drive, values, thresholds)) {
      result = HealthFromAttributes(ParseSmartAttributes(values, thresholds));
      ApplyDriveLogs(result, ReadAtaLogs(drive, values.data() + kSendCmdDataOffset));
    }
  }
  result.model = drive.model;
  return result;
}

const char* VerdictName(HealthVerdict verdict) {
  switch (verdict) {
    case HealthVerdict::kOk: return "ok";
    case HealthVerdict::kWarning: return "warning";
    case HealthVerdict::kFailing: return "failing";
    case HealthVerdict::kUnknown: break;
  }
  return "unknown";
}

}  // namespace kvx
