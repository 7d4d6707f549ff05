#include "jobs/run_lock_refusal.h"

#include "text/fill_text.h"

namespace kvx {

namespace {

const char* UseWord(DiskUse use) {
  switch (use) {
    case DiskUse::kReading:
      return KVX_TRANSLATE_NOOP("kvx", "读取");
    case DiskUse::kWriting:
      return KVX_TRANSLATE_NOOP("kvx", "写入");
    case DiskUse::kUnknown:
      break;
  }
  return KVX_TRANSLATE_NOOP("kvx", "使用");
}

}  // namespace

std::string DiskBusyText(const DiskLockHolder& holder, Wording wording) {
  std::string who;
  if (holder.pid > 0 && holder.program.empty())
    who = Fill(wording(KVX_TRANSLATE_NOOP("kvx", "（PID %1）")), {std::to_string(holder.pid)});
  else if (holder.pid > 0)
    who = Fill(wording(KVX_TRANSLATE_NOOP("kvx", "（PID %1，%2）")), {std::to_string(holder.pid), holder.program});
  return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "另一个 Korvex 进程%1正在%2此磁盘，测试无法开始。")),
              {who, wording(UseWord(holder.use))});
}

std::string LockForReadingRun(DiskSystem* system, const std::string& diskPath,
                              std::unique_ptr<DiskRunLock>& lock, Wording wording) {
  lock = system ? system->LockDiskForReading(diskPath) : nullptr;
  if (!lock || !lock->refused()) return {};
  const std::string refusal = DiskBusyText(lock->holder(), wording);
  lock.reset();
  return refusal;
}

}  // namespace kvx
