// The notification-area icon: the selected disk's temperature drawn as
// digits, its tooltip, the critical-temperature balloon and the small menu
// that brings the window back or ends the program.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "ui/app_settings.h"

class QMenu;
class QSystemTrayIcon;

namespace kvx {

// The 16 x 16 picture of value (a temperature in the displayed unit, 0 to
// 999): two or three digits in temperatureColor, or in
// criticalTemperatureColor from criticalTemperature up, with a ring as the
// degree sign under 100; every other pixel white and fully transparent.
QImage MakeTemperatureIcon(int value, const AppSettings& settings);

// "model\n温度：45℃" (or ℉ when the unit is not Celsius).
QString TrayTooltip(const std::string& model, int value, int32_t temperatureUnits);
// The balloon's text: as the tooltip, with the unit as the letter C or F.
QString TrayBalloonText(const std::string& model, int value, int32_t temperatureUnits);

class CTrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit CTrayIcon(QObject* parent = nullptr);
  ~CTrayIcon() override;

  // Adds the icon, showing 00 in the settings' colours, unless it is present.
  void AddTrayIcon(const AppSettings& settings);
  // Redraws the present icon for value and renews its tooltip; at or above
  // the critical temperature the warning balloon is shown again.
  void UpdateTrayIcon(int value, const std::string& model, const AppSettings& settings);
  // Deletes the icon if present.
  void RemoveTrayIcon();

  bool present() const { return icon_ != nullptr; }
  // Whether the window may hide in the notification area: the icon exists
  // and the desktop has a notification area to show it in, so that the
  // window is never hidden beyond reach.
  bool CanHideWindow() const;

  QSystemTrayIcon* icon() const { return icon_; }
  QMenu* menu() const { return menu_.get(); }
  // The last balloon shown (title and text); empty before any.
  const QString& balloonTitle() const { return balloonTitle_; }
  const QString& balloonText() const { return balloonText_; }

 signals:
  // The double click and the menu's "Korvex" item.
  void showRequested();
  // The menu's "退出".
  void exitRequested();

 private:
  QSystemTrayIcon* icon_ = nullptr;
  // Kept for the tray object's life: its Exit item may delete the icon.
  std::unique_ptr<QMenu> menu_;
  QString balloonTitle_;
  QString balloonText_;
};

}  // namespace kvx
