#include "ui/message_box.h"

#include <QMessageBox>
#include <QString>

#include <atomic>
#include <cstdio>

namespace kvx {

namespace {

std::atomic<bool> gUnattended{false};

}  // namespace

void SetUnattended(bool unattended) { gUnattended = unattended; }

bool Unattended() { return gUnattended; }

void ShowError(QWidget* parent, const QString& text) {
  if (gUnattended) {
    std::fprintf(stderr, "Korvex Pro: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return;
  }
  QMessageBox::critical(parent, QStringLiteral("Korvex Pro"), text);
}

}  // namespace kvx
