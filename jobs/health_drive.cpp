#include "jobs/health_drive.h"

#include "disk/self_test.h"

namespace kvx {
namespace {

class RecordDrive : public HealthDrive {
 public:
  explicit RecordDrive(const DriveRecord& drive) : drive_(drive) {}

  HealthResult Read() override { return ReadHealth(drive_); }
  bool ReadSelfTestState(SelfTestState& state) override { return kvx::ReadSelfTestState(drive_, state); }
  bool Send(SelfTestCommand command) override { return SendSelfTestCommand(drive_, command); }
  int LastError() const override { return drive_.handle ? drive_.handle->LastError() : 0; }

 private:
  const DriveRecord& drive_;
};

}  // namespace

std::unique_ptr<HealthDrive> RecordHealthDrive(const DriveRecord& drive) {
  return std::make_unique<RecordDrive>(drive);
}

}  // namespace kvx
