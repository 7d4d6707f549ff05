// Runs part of a test under another C locale, as the program runs once
// QApplication has applied the user's LC_ALL.
#pragma once

#include <clocale>
#include <string>

namespace kvx::test {

// Switches the whole process to the named locale; the one before comes back
// when the object goes.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace kvx::test

// The rest of the test runs under de_DE.UTF-8, whose numbers printf writes
// with a decimal comma; skipped where that locale is not installed.
#define KVX_USE_DECIMAL_COMMA_LOCALE()                                                   \
  ::kvx::test::ScopedLocale kvxDecimalComma("de_DE.UTF-8");                              \
  if (!kvxDecimalComma.active())                                                         \
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps.sh makes it)"; \
  ASSERT_STREQ(",", std::localeconv()->decimal_point)
