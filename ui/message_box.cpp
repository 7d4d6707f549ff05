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

namespace {

void ShowBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
  if (gUnattended) {
    std::fprintf(stderr, "Korvex Pro: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    return;
  }
  QMessageBox(icon, QStringLiteral("Korvex Pro"), text, QMessageBox::Ok, parent).exec();
}

}  // namespace

void ShowError(QWidget* parent, const QString& text) { ShowBox(parent, text, QMessageBox::Critical); }

void ShowNotice(QWidget* parent, const QString& text) {
  ShowBox(parent, text, QMessageBox::Information);
}

}  // namespace kvx
