// The Benchmark page as the main window holds it: shell state, settings,
// the main window's guarded controls and the other pages' Start buttons.
#pragma once

#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "ui/guard_controls.h"
#include "ui/message_box.h"
#include "app/resources.h"
#include "pages/benchmark_page.h"
#include "tests/gui/main_window_stand_in.h"
#include "jobs/power_scheme.h"
#include "jobs/run_guard.h"

namespace kvx::test {

constexpr ColorRef kRigReadColor = Rgb(0, 192, 255);
constexpr ColorRef kRigWriteColor = Rgb(255, 128, 0);

// Runs the event loop until done() holds or timeoutMs have passed; whether
// it holds. A real event loop hands every report of a worker to its page
// at once, where a sleeping poll would hold each report for the sleep.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QTimer limit;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(5);
  limit.setSingleShot(true);
  limit.start(timeoutMs);
  loop.exec();
  return done();
}

struct BenchmarkPageRig {
  // Runs in seconds: the shortest "TR Time" and 8 KB blocks.
  explicit BenchmarkPageRig(DriveRecord* disk, DiskSystem* system = nullptr) {
    settings.testTime = 0.125;
    settings.blockSize = 16;
    settings.readColor = kRigReadColor;
    settings.writeColor = kRigWriteColor;
    shell.system = system;
    shell.testDone = [this] {
      ++done;
      return 1;
    };
    // What the main window's disk hand-over does.
    shell.exclusiveStarts.Assign({page.startButton(), window.otherStart(0), window.otherStart(1)});
    page.SetSettings(&settings);
    page.SetDisk(disk);
    page.startButton()->setEnabled(true);
  }

  bool Running() const { return page.startButton()->text() == QStringLiteral("停止"); }
  // Runs events until the run's end has reached the main window n times.
  bool WaitForDone(int n = 1) {
    return WaitUntil([&] { return done >= n && !Running(); });
  }
  // The main window's controls and the other disk tests' Start buttons
  // are held exactly while a run goes on.
  bool GuardHolds() const { return window.Held(); }
  bool GuardReleased() const { return window.Released(); }

  MainWindowStandIn window;
  ShellState shell;
  AppSettings settings;
  int done = 0;
  CBenchmark page{shell, kResizeBenchmark};
};

}  // namespace kvx::test
