#include "app/resources.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include "tests/gui/screenshot.h"

namespace kvx {
namespace {

struct Picture {
  const char* path;
  QSize size;  // the size the windows show it at
};

// Every picture of the windows, at the sizes the windows use.
const Picture kPictures[] = {
    {"icons/korvexpro.svg", {32, 32}},       {"icons/thermometer.svg", {9, 17}},
    {"icons/info.svg", {32, 32}},            {"icons/warning.svg", {32, 32}},
    {"icons/error.svg", {32, 32}},           {"tabs/benchmark.svg", {16, 16}},
    {"tabs/info.svg", {16, 16}},             {"tabs/health.svg", {16, 16}},
    {"tabs/errorscan.svg", {16, 16}},        {"tabs/folderusage.svg", {16, 16}},
    {"tabs/erase.svg", {16, 16}},            {"tabs/filebenchmark.svg", {16, 16}},
    {"tabs/diskmonitor.svg", {16, 16}},      {"tabs/aam.svg", {16, 16}},
    {"tabs/profiles.svg", {16, 16}},         {"tabs/history.svg", {16, 16}},
    {"buttons/copy_text.svg", {32, 32}},     {"buttons/copy_picture.svg", {32, 32}},
    {"buttons/save_picture.svg", {32, 32}},  {"buttons/options.svg", {32, 32}},
    {"buttons/minimize_tray.svg", {32, 32}},
    {"options/general.svg", {13, 13}},       {"options/benchmark.svg", {13, 13}},
    {"options/temperature.svg", {13, 13}},
};

// The sizes besides the native one that a picture is also shown at: the
// window icon in title bars and task lists, the log's 12-pixel state icons.
QList<QSize> AlsoShownAt(const QString& path) {
  if (path == QLatin1String("icons/korvexpro.svg")) return {{16, 16}, {48, 48}};
  if (path.startsWith(QLatin1String("icons/")) && !path.contains(QLatin1String("thermometer")))
    return {{12, 12}};
  return {};
}

QImage Render(QSvgRenderer& renderer, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

double CoveredShare(const QImage& image) {
  int covered = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) covered += qAlpha(image.pixel(x, y)) > 0;
  return double(covered) / (image.width() * image.height());
}

class Resources : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitResources(); }
};

TEST_F(Resources, TheResourceFileHoldsExactlyThePictures) {
  QSet<QString> listed;
  for (QDirIterator it(QStringLiteral(":/"), QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    if (path.endsWith(QLatin1String(".svg"))) listed.insert(path.mid(2));
  }
  QSet<QString> expected;
  for (const Picture& p : kPictures) expected.insert(QString::fromLatin1(p.path));
  EXPECT_EQ(expected, listed);
}

// Each picture parses, is drawn for its size and fills a fair part of it;
// the renderings (native and eight times enlarged) land in the screenshots.
TEST_F(Resources, EachPictureRendersAtItsSize) {
  for (const Picture& p : kPictures) {
    const QString path = QString::fromLatin1(p.path);
    SCOPED_TRACE(p.path);
    QSvgRenderer renderer(QStringLiteral(":/") + path);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(p.size, renderer.defaultSize());
    const QString name = QStringLiteral("resources/") + QString(path).replace(QLatin1String(".svg"), QString());
    QList<QSize> sizes = AlsoShownAt(path);
    sizes.prepend(p.size);
    for (const QSize& size : sizes) {
      const QImage image = Render(renderer, size);
      EXPECT_GT(CoveredShare(image), 0.3) << size.width() << "x" << size.height();
      const QString suffix = QStringLiteral("_%1").arg(size.width());
      EXPECT_TRUE(test::SaveScreenshot(image, name + suffix));
      EXPECT_TRUE(test::SaveScreenshot(image.scaled(size * 8), name + suffix + QStringLiteral("_x8")));
    }
  }
}

}  // namespace
}  // namespace kvx
