#include "app/disk_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdlib>

#include "text/launch_options.h"
#include "app/main_dialog.h"
#include "ui/message_box.h"
#include "app/resources.h"
#include "platform/linux_disk_system.h"

namespace kvx {
namespace {

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

}  // namespace

CDiskApp::CDiskApp(std::vector<std::string> devices, std::string commandLine)
    : devices_(std::move(devices)), commandLine_(std::move(commandLine)) {}

int CDiskApp::Run(int argc, char** argv) {
  // An unattended run over SSH has no display: draw offscreen instead.
  if (ParseLaunchOptions(commandLine_).quitAfterRun && !HasDisplay() &&
      !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Taliven Software"));
  QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  // Nobody could answer a box offscreen: messages go to standard error.
  SetUnattended(QGuiApplication::platformName() == QLatin1String("offscreen"));
  InitResources();

  LinuxDiskSystem system(devices_);
  CMainDialog window(system, commandLine_);
  if (!window.Initialize()) return 1;
  if (window.ended()) return 0;
  if (window.windowVisible()) window.show();
  window.exec();
  return 0;
}

}  // namespace kvx
