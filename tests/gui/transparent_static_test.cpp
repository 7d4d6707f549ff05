#include "ui/transparent_static.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

#include "ui/dialog_layout.h"
#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

// A parent that paints a band like the main window's top: a vertical
// gradient, so any stale pixel under the label shows.
class GradientBand : public QWidget {
 public:
  GradientBand() { setFixedSize(120, 28); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(240, 240, 240));
    g.setColorAt(1, QColor(150, 170, 208));
    p.fillRect(rect(), g);
  }
};

struct Band {
  GradientBand parent;
  CTransparentStatic* label = nullptr;
};

std::unique_ptr<Band> MakeBand(const QString& text) {
  auto band = std::make_unique<Band>();
  band->label = new CTransparentStatic(&band->parent);
  band->label->setGeometry(10, 8, 78, 14);
  band->label->SetBold(true);
  band->label->setText(text);
  return band;
}

QImage Rendered(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// What the window system shows: the window's backing store.
QImage OnScreen(QWidget& w) {
  QCoreApplication::processEvents();
  return QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage().convertToFormat(
      QImage::Format_RGB32);
}

TEST(CTransparentStatic, PaintsNoBackgroundOfItsOwn) {
  auto withLabel = MakeBand(QString());
  GradientBand alone;
  EXPECT_EQ(Rendered(alone), Rendered(withLabel->parent));
  EXPECT_EQ(QFont::Bold, withLabel->label->font().weight());
  EXPECT_EQ(DialogFont().family(), withLabel->label->font().family());
}

TEST(CTransparentStatic, NewTextLeavesNoRemainsOfTheOld) {
  auto band = MakeBand(QStringLiteral("-- ℃"));
  band->parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&band->parent));
  const QImage before = OnScreen(band->parent);

  band->label->setText(QStringLiteral("45℃"));
  const QImage after = OnScreen(band->parent);

  auto fresh = MakeBand(QStringLiteral("45℃"));
  EXPECT_NE(before, after);
  EXPECT_EQ(Rendered(fresh->parent), after);
  EXPECT_TRUE(test::SaveScreenshot(before.scaled(before.size() * 4), QStringLiteral("transparent_static_before")));
  EXPECT_TRUE(test::SaveScreenshot(after.scaled(after.size() * 4), QStringLiteral("transparent_static_after")));
}

}  // namespace
}  // namespace kvx
