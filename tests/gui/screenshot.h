// Pictures the widget tests leave in the build tree for a developer to look at.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

namespace kvx::test {

// Saves image as <build>/screenshots/<name>.png; true when written.
inline bool SaveScreenshot(const QImage& image, const QString& name) {
  const QString path = QStringLiteral(KVX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
  QDir().mkpath(QFileInfo(path).absolutePath());
  return image.save(path, "PNG");
}

}  // namespace kvx::test
