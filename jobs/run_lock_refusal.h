// Test runs of two Korvex processes on one disk: the refusal of a run on a
// disk whose run lock another process holds.
#pragma once

#include <memory>
#include <string>

#include "platform/disk_run_lock.h"
#include "platform/disk_system.h"
#include "platform/wording.h"

namespace kvx {

// "另一个 Korvex 进程（PID 1234，korvexpro）正在写入此磁盘，测试无法开始。",
// naming as much of the holder as is known.
std::string DiskBusyText(const DiskLockHolder& holder, Wording wording = SourceWording);

// Takes the disk's run lock for a reading run into lock; the text that
// refuses the run when another Korvex process writes the disk, else empty.
// Without a system nothing is locked.
std::string LockForReadingRun(DiskSystem* system, const std::string& diskPath,
                              std::unique_ptr<DiskRunLock>& lock, Wording wording = SourceWording);

}  // namespace kvx
