#include "jobs/run_lock_refusal.h"

namespace kvx {

namespace {

const char* UseWord(DiskUse use) {
  switch (use) {
    case DiskUse::kReading:
      return "读取";
    case DiskUse::kWriting:
      return "写入";
    case DiskUse::kUnknown:
      break;
  }
  return "使用";
}

}  // namespace

std::string DiskBusyText(const DiskLockHolder& holder) {
  std::string who;
  if (holder.pid > 0) {
    who = "（PID " + std::to_string(holder.pid);
    if (!holder.program.empty()) who += "，" + holder.program;
    who += "）";
  }
  return "另一个 Korvex 进程" + who + "正在" + UseWord(holder.use) + "此磁盘，测试无法开始。";
}

std::string LockForReadingRun(DiskSystem* system, const std::string& diskPath,
                              std::unique_ptr<DiskRunLock>& lock) {
  lock = system ? system->LockDiskForReading(diskPath) : nullptr;
  if (!lock || !lock->refused()) return {};
  const std::string refusal = DiskBusyText(lock->holder());
  lock.reset();
  return refusal;
}

}  // namespace kvx
