#include "app/tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>
#include <array>
#include <cstdint>

namespace kvx {
namespace {

constexpr int kIconSize = 16;
constexpr int kGlyphRows = 8;
constexpr int kGlyphTop = 4;

// Each digit's rows from top to bottom; the low bits are its pixels, the
// highest used bit the leftmost column.
constexpr std::array<std::array<uint8_t, kGlyphRows>, 10> kDigitGlyphs = {{
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x02, 0x06, 0x02, 0x02, 0x02, 0x02, 0x02, 0x07},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
    {0x0E, 0x11, 0x01, 0x06, 0x01, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x0E, 0x11, 0x10, 0x1E, 0x11, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x02, 0x04, 0x04, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x11, 0x0E},
}};

// The degree ring beside two digits, as (column, row).
constexpr std::array<std::array<int, 2>, 4> kRing = {{{15, 4}, {14, 3}, {14, 5}, {13, 4}}};

constexpr int kBalloonMs = 10000;  // the shortest time a desktop keeps a warning up

QString TemperatureText(const std::string& model, int value, const char* unit) {
  return QString::fromStdString(model) + QStringLiteral("\n") + CTrayIcon::tr("温度：") +
         QString::number(value) + QString::fromUtf8(unit);
}

}  // namespace

QImage MakeTemperatureIcon(int value, const AppSettings& settings) {
  // A reading never leaves 0 to 999; anything beyond is drawn at the edge.
  value = std::clamp(value, 0, 999);
  QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
  image.fill(qRgba(255, 255, 255, 0));
  const ColorRef c = value < settings.criticalTemperature ? settings.temperatureColor
                                                          : settings.criticalTemperatureColor;
  const QRgb ink = qRgba(RedOf(c), GreenOf(c), BlueOf(c), 255);

  const int n = value > 99 ? 3 : 2;
  int divisor = n == 3 ? 100 : 10;
  int pen = 0;
  for (int i = 0; i < n; ++i, divisor /= 10) {
    const int digit = value / divisor % 10;
    const int width = digit == 1 ? 3 : 5;
    for (int r = 0; r < kGlyphRows; ++r)
      for (int col = 0; col < width; ++col)
        // Three wide digits take 17 columns: the last one falls off the edge.
        if ((kDigitGlyphs[digit][r] & (1 << (width - 1 - col))) && pen + col + 3 - n < kIconSize)
          image.setPixel(pen + col + 3 - n, kGlyphTop + r, ink);
    pen += width + 1;
  }
  if (value < 100)
    for (const auto& [x, y] : kRing) image.setPixel(x, y, ink);
  return image;
}

QString TrayTooltip(const std::string& model, int value, int32_t temperatureUnits) {
  return TemperatureText(model, value, temperatureUnits == 1 ? "℃" : "℉");
}

QString TrayBalloonText(const std::string& model, int value, int32_t temperatureUnits) {
  return TemperatureText(model, value, temperatureUnits == 1 ? "C" : "F");
}

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
  menu_->setTitle(QStringLiteral("Tray Functions"));
  QAction* show = menu_->addAction(QStringLiteral("Korvex"), this, &CTrayIcon::showRequested);
  menu_->addSeparator();
  menu_->addAction(tr("退出"), this, &CTrayIcon::exitRequested);
  menu_->setDefaultAction(show);
}

CTrayIcon::~CTrayIcon() = default;

void CTrayIcon::AddTrayIcon(const AppSettings& settings) {
  if (icon_) return;
  icon_ = new QSystemTrayIcon(this);
  icon_->setIcon(QIcon(QPixmap::fromImage(MakeTemperatureIcon(0, settings))));
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) emit showRequested();
  });
  // Shown also without a notification area: the desktop docks it once one appears.
  icon_->show();
}

void CTrayIcon::UpdateTrayIcon(int value, const std::string& model, const AppSettings& settings) {
  if (!icon_) return;
  icon_->setIcon(QIcon(QPixmap::fromImage(MakeTemperatureIcon(value, settings))));
  icon_->setToolTip(TrayTooltip(model, value, settings.temperatureUnits));
  // Nothing remembers a balloon: it comes again at every refresh while critical.
  if (value >= settings.criticalTemperature) {
    balloonTitle_ = tr("临界硬盘温度");
    balloonText_ = TrayBalloonText(model, value, settings.temperatureUnits);
    icon_->showMessage(balloonTitle_, balloonText_, QSystemTrayIcon::Warning, kBalloonMs);
  }
}

void CTrayIcon::RemoveTrayIcon() {
  if (!icon_) return;
  icon_->hide();
  // Later: the icon may be the sender of the signal that removes it.
  icon_->deleteLater();
  icon_ = nullptr;
}

bool CTrayIcon::CanHideWindow() const {
  return icon_ && QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace kvx
