// The interface's language: Chinese (the source texts) or English, chosen by
// the setting or else by the locale, with Qt's own translations for the
// standard dialogs.
#pragma once

#include <QString>
#include <QTranslator>

#include <cstdint>
#include <memory>
#include <string>

namespace kvx {

enum class InterfaceLanguage { kChinese, kEnglish };

// The setting's "Language" values.
inline constexpr int32_t kLanguageByLocale = 0;
inline constexpr int32_t kLanguageChinese = 1;
inline constexpr int32_t kLanguageEnglish = 2;

// The setting's language; by the locale (a name such as "zh_CN") Chinese
// for zh_*, English otherwise.
InterfaceLanguage ChooseLanguage(int32_t setting, const QString& localeName);

// The locale the user reads messages in (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG), as "zh_CN".
QString InterfaceLocaleName();

// The translations of one language installed in the application for the
// object's lifetime.
class CInterfaceTranslation {
 public:
  // localeName chooses Qt's own translation for Chinese ("zh_TW" keeps its
  // script, any other locale gets zh_CN); false when a translation file
  // could not be loaded.
  bool Install(InterfaceLanguage language, const QString& localeName);
  ~CInterfaceTranslation();

 private:
  void Remove();
  std::unique_ptr<QTranslator> ours_;
  std::unique_ptr<QTranslator> qt_;
};

// A marked source text of the logic layers (context "kvx") in the
// interface's language; a text without a translation (a model, a path)
// stays as it is, and trailing blanks do not hide one.
QString UiText(const char* source);
QString UiText(const std::string& source);
// The same as a Wording for the logic layers' text builders.
std::string UiWording(const char* source);

}  // namespace kvx
