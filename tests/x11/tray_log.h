// What the X11 tests know of the notification area: whether the runner
// started one, and the lines its host writes ("docked 0x…", "undocked 0x…").
#pragma once

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace kvx::test {

// True when run_under_xvfb.sh started a tray host (KVX_TRAY_EXPECTED=1).
inline bool TrayExpected() {
  const char* expected = std::getenv("KVX_TRAY_EXPECTED");
  return expected && std::string_view(expected) == "1";
}

// This program's window with the X11 id `window`; nullptr when it has none.
inline QWindow* OwnWindow(WId window) {
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->handle() && w->winId() == window) return w;
  return nullptr;
}

// Reads the host's lines written after it was made; each line is handed out once.
class TrayLog {
 public:
  TrayLog() { Read(); unread_.clear(); }

  // The window of the next "docked" line, waiting up to `timeout` while
  // Qt's events run; nullopt when none came.
  std::optional<WId> WaitForDocked(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return Take("docked", std::nullopt, timeout);
  }
  // True when an "undocked" line for `window` came within `timeout`.
  bool WaitForUndocked(WId window, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return Take("undocked", window, timeout).has_value();
  }

 private:
  std::optional<WId> Take(const QByteArray& event, std::optional<WId> window,
                          std::chrono::milliseconds timeout) {
    std::optional<WId> found;
    const bool came = QTest::qWaitFor(
        [&] {
          Read();
          for (qsizetype i = 0; i < unread_.size(); ++i) {
            const QList<QByteArray> words = unread_[i].split(' ');
            bool ok = false;
            const WId id = words.size() == 2 ? words[1].toULongLong(&ok, 16) : 0;
            if (ok && words[0] == event && (!window || *window == id)) {
              unread_.removeAt(i);
              found = id;
              return true;
            }
          }
          return false;
        },
        static_cast<int>(timeout.count()));
    return came ? found : std::nullopt;
  }

  // Moves complete lines the host wrote since the last read into unread_.
  void Read() {
    QFile file(QString::fromLocal8Bit(std::getenv("KVX_TRAY_LOG")));
    if (!file.open(QIODevice::ReadOnly)) return;
    file.seek(offset_);
    const QByteArray text = file.readAll();
    const qsizetype end = text.lastIndexOf('\n') + 1;
    for (const QByteArray& line : text.left(end).split('\n'))
      if (!line.isEmpty()) unread_.append(line);
    offset_ += end;
  }

  qint64 offset_ = 0;
  QList<QByteArray> unread_;
};

}  // namespace kvx::test
