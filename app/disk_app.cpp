#include "app/disk_app.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "text/launch_options.h"
#include "jobs/exit_status.h"
#include "app/launch_environment.h"
#include "app/main_dialog.h"
#include "app/page_table.h"
#include "ui/message_box.h"
#include "app/resources.h"
#include "app/settings.h"
#include "ui/translation.h"
#include "platform/linux_disk_system.h"
#include "platform/runtime_dir.h"
#include "platform/stop_signals.h"

namespace kvx {
namespace {

// Why a run with nobody at the window could never end; empty when it can.
std::string UnattendedRunProblem(const LaunchOptions& options) {
  constexpr const char* kNothingEnds = "; nothing would end this run unattended";
  if (!options.quitAfterRun) return "no display: add /QUIT to run unattended, or set DISPLAY";
  if (options.unknownFunction) return std::string("/FUNCTION: names no page") + kNothingEnds;
  if (options.function < 0 || options.function >= kPageCount)
    return std::string("no /FUNCTION: page chosen") + kNothingEnds;
  const std::string page(FunctionSwitch(options.function));
  switch (PageTable()[options.function].unattendedEnd) {
    case UnattendedEnd::kAtHandOver:
      return {};
    case UnattendedEnd::kAfterStart:
      return options.startRun ? std::string() : page + " without /START" + kNothingEnds;
    case UnattendedEnd::kNever:
      break;
  }
  return page + " cannot run unattended: its page does not end by itself";
}

}  // namespace

CDiskApp::CDiskApp(std::vector<std::string> devices, std::string commandLine,
                   std::string jsonPath)
    : devices_(std::move(devices)),
      commandLine_(std::move(commandLine)),
      jsonPath_(std::move(jsonPath)) {}

int CDiskApp::Run(int argc, char** argv) {
  // A window platform aborts without a display: then, or when asked for,
  // the window is drawn offscreen, where nobody will ever close it.
  const std::string platform = ChoosePlatform(CurrentPlatformRequest());
  if (platform.starts_with("offscreen")) {
    // A run that could not end is refused now, not left waiting for ever.
    const std::string problem = UnattendedRunProblem(ParseProgramOptions(commandLine_));
    if (!problem.empty()) {
      std::fprintf(stderr, "Korvex Pro: %s\n", problem.c_str());
      return kExitUsage;
    }
  }
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  // Qt wants a runtime folder of the user's; pkexec and a bare SSH session give none.
  const PrivateRuntimeDir runtimeDir;

  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Taliven Software"));
  QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  // Nobody could answer a box offscreen: messages go to standard error.
  SetUnattended(QGuiApplication::platformName() == QLatin1String("offscreen"));
  InitResources();
  // Chosen before the first widget is built: the window keeps its language.
  AppSettings stored;
  LoadSettings(stored);
  const QString locale = InterfaceLocaleName();
  CInterfaceTranslation translation;
  translation.Install(ChooseLanguage(stored.language, locale), locale);

  LinuxDiskSystem system(devices_);
  CMainDialog window(system, commandLine_);
  window.SetJsonReportPath(jsonPath_);
  // From the first run on, a stop signal ends the program through the
  // event loop, so that the run gives back what it holds; the pipe is
  // watched from the first loop on (main installed the handlers).
  const int stopSignals = StopSignalPipe();
  std::unique_ptr<QSocketNotifier> stopNotifier;
  if (stopSignals >= 0) {
    stopNotifier = std::make_unique<QSocketNotifier>(stopSignals, QSocketNotifier::Read);
    QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &window, [&window, stopSignals] {
      if (const int signal = TakeStopSignal(stopSignals)) window.EndBySignal(signal);
    });
  }
  if (!window.Initialize()) return window.exitStatus();
  if (window.ended()) return window.exitStatus();
  // The window may hide in the notification area, and hiding would end a
  // modal loop: it runs modeless in the application's loop instead, and
  // only its end ends the program.
  app.setQuitOnLastWindowClosed(false);
  DeferStopSignals();
  QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  app.exec();
  return window.exitStatus();
}

}  // namespace kvx
