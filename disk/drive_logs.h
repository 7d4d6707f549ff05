// What a drive keeps of its own self-tests and errors, ATA and NVMe alike:
// the self-tests it offers, the one it runs now, and its two logs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kvx {

enum class SelfTestKind { kOffline, kShort, kExtended, kConveyance, kSelective, kVendor };

// How a self-test ended, the ATA status values and the NVMe results on one
// scale; the failures name the element that failed where the drive says so.
enum class SelfTestStatus {
  kPassed,
  kAborted,      // by the host (an abort command)
  kInterrupted,  // a reset, a format, a sanitize or a reason the drive does not give
  kFatalError,
  kFailedUnknown,
  kFailedElectrical,
  kFailedServo,
  kFailedRead,
  kFailedHandling,
  kFailedSegment,  // NVMe: one or more segments failed
  kInProgress,
  kUnknown,  // a code the standards reserve
};

// The test found the drive at fault (not merely stopped).
bool SelfTestFailed(SelfTestStatus status);

struct SelfTestEntry {
  SelfTestKind kind = SelfTestKind::kShort;
  bool captive = false;  // ATA: run in captive mode, the command waited for it
  SelfTestStatus status = SelfTestStatus::kUnknown;
  std::optional<int> remainingPercent;  // ATA: what was left when it ended
  uint64_t lifetimeHours = 0;           // the drive's power-on hours at its end
  std::optional<uint64_t> firstErrorLba;
};

struct ErrorLogEntry {
  // ATA: the error's number among all the drive counted; NVMe: its Error Count.
  uint64_t number = 0;
  std::optional<uint64_t> lba;
  std::optional<uint32_t> lifetimeHours;  // ATA: the drive's age at the error
  std::optional<uint32_t> timestampMs;    // ATA: the failing command's, since power-on
  // ATA: the failing command and the error and status registers it left.
  uint8_t command = 0;
  uint8_t error = 0;
  uint8_t status = 0;
  // NVMe: the status field (without its phase bit), queue and command ids.
  uint16_t nvmeStatus = 0;
  uint16_t queueId = 0;
  uint16_t commandId = 0;
};

struct ErrorLog {
  // Errors over the drive's life: ATA its device error count, NVMe the
  // newest entry's Error Count.
  uint64_t count = 0;
  std::vector<ErrorLogEntry> entries;  // newest first
};

// The self-tests a drive runs (abort goes with any of them) and how long
// each takes by the drive's own account, in minutes (0: not given).
struct SelfTestSupport {
  bool shortTest = false;
  bool extended = false;
  bool conveyance = false;
  uint32_t shortMinutes = 0;
  uint32_t extendedMinutes = 0;
  uint32_t conveyanceMinutes = 0;

  bool any() const { return shortTest || extended || conveyance; }
};

// The self-test under way, or how the last one ended where the drive says.
struct SelfTestState {
  bool running = false;
  std::optional<SelfTestKind> kind;  // NVMe names the running test, ATA does not
  int remainingPercent = 0;          // while running
  // ATA: the last test's status byte when none runs; NVMe: none.
  std::optional<SelfTestStatus> lastStatus;
};

struct DriveLogs {
  bool queried = false;  // the drive was asked (it answered SMART)
  SelfTestSupport support;
  SelfTestState state;
  bool selfTestLogRead = false;
  std::vector<SelfTestEntry> selfTests;  // newest first
  std::optional<ErrorLog> errorLog;      // none where unsupported or unreadable
};

// The commands that start a self-test or abort the one under way.
enum class SelfTestCommand { kShort, kExtended, kConveyance, kAbort };

// Whether the drive offers the command.
bool Offers(const SelfTestSupport& support, SelfTestCommand command);
// The test a command runs; none for abort.
std::optional<SelfTestKind> KindOf(SelfTestCommand command);
// The drive's expected duration of the test, in minutes (0: unknown).
uint32_t ExpectedMinutes(const SelfTestSupport& support, SelfTestKind kind);

}  // namespace kvx
