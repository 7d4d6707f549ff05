// What the page rigs share: a cpufreq tree for the power scheme to switch,
// the handling of a write-warning dialog, and loop devices as the disks.
#pragma once

#include <QApplication>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "disk/disk_enumeration.h"
#include "pages/write_warning_dialog.h"
#include "platform/linux_disk_system.h"
#include "tests/fakes/temp_tree.h"

namespace kvx::test {

// A cpufreq tree of one policy on "powersave" that offers "performance",
// for SetPowerSchemeRoot(root()).
class GovernorTree {
 public:
  GovernorTree() {
    sys_.Write(kPolicy + "scaling_governor", "powersave\n");
    sys_.Write(kPolicy + "scaling_available_governors", "performance powersave\n");
  }
  const std::string& root() const { return sys_.root(); }
  // The governor the policy now names.
  std::string Governor() const {
    std::string name;
    std::ifstream(sys_.Path(kPolicy + "scaling_governor")) >> name;
    return name;
  }

 private:
  inline static const std::string kPolicy = "devices/system/cpu/cpufreq/policy0/";
  TempTree sys_;
};

// Handles the next write-warning dialog from within its own event loop.
inline void OnNextDialog(std::function<void(CWriteWarningDialog&)> handle) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, handle] {
    auto* dialog = qobject_cast<CWriteWarningDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    handle(*dialog);
  });
  timer->start(10);
}

// The loop devices listed as the machine's disks, enumerated as at start-up.
struct LoopDisks {
  explicit LoopDisks(std::vector<std::string> devices) : system(std::move(devices)) {
    EnumerateDisks(system, table);
  }
  LinuxDiskSystem system;
  DiskTable table;
};

}  // namespace kvx::test
