// What the Health tab and a self-test run ask of a drive: its health with
// its logs, the self-test under way, and the self-test commands. The drive
// of a record answers them with its own commands.
#pragma once

#include <memory>

#include "disk/drive_logs.h"
#include "disk/drive_record.h"
#include "jobs/health_result.h"

namespace kvx {

class HealthDrive {
 public:
  virtual ~HealthDrive() = default;
  // ReadHealth: the SMART data and the logs, now.
  virtual HealthResult Read() = 0;
  // The self-test under way; false when it cannot be read.
  virtual bool ReadSelfTestState(SelfTestState& state) = 0;
  // Starts a self-test or aborts the one under way; false when refused.
  virtual bool Send(SelfTestCommand command) = 0;
  // errno of the last failed call.
  virtual int LastError() const = 0;
};

// The drive of a record (which outlives it).
std::unique_ptr<HealthDrive> RecordHealthDrive(const DriveRecord& drive);

}  // namespace kvx
