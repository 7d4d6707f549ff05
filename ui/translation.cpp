#include "ui/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace kvx {

InterfaceLanguage ChooseLanguage(int32_t setting, const QString& localeName) {
  if (setting == kLanguageChinese) return InterfaceLanguage::kChinese;
  if (setting == kLanguageEnglish) return InterfaceLanguage::kEnglish;
  return localeName.startsWith(QStringLiteral("zh")) ? InterfaceLanguage::kChinese
                                                     : InterfaceLanguage::kEnglish;
}

QString InterfaceLocaleName() {
  return QLocale::system().uiLanguages().value(0, QStringLiteral("C")).replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool CInterfaceTranslation::Install(InterfaceLanguage language, const QString& localeName) {
  Remove();
  const bool english = language == InterfaceLanguage::kEnglish;
  const QLocale qtLocale = english ? QLocale(QLocale::English)
                           : localeName.startsWith(QStringLiteral("zh")) ? QLocale(localeName)
                                                                        : QLocale(QLocale::Chinese, QLocale::China);
  bool loaded = true;
  qt_ = std::make_unique<QTranslator>();
  if (qt_->load(qtLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt_.get());
  else if (!english)
    loaded = false;  // Qt's dialogs would speak English
  if (english) {
    ours_ = std::make_unique<QTranslator>();
    if (ours_->load(QStringLiteral(":/i18n/korvexpro_en.qm"))) QCoreApplication::installTranslator(ours_.get());
    else loaded = false;
  }
  return loaded;
}

CInterfaceTranslation::~CInterfaceTranslation() { Remove(); }

void CInterfaceTranslation::Remove() {
  for (auto* translator : {&ours_, &qt_}) {
    if (*translator) QCoreApplication::removeTranslator(translator->get());
    translator->reset();
  }
}

QString UiText(const char* source) { return QCoreApplication::translate("kvx", source); }

QString UiText(const std::string& source) {
  // A list cell may carry the blanks that pad its report column.
  const size_t end = source.find_last_not_of(' ');
  if (end == std::string::npos || end + 1 == source.size()) return UiText(source.c_str());
  const std::string core = source.substr(0, end + 1);
  const QString translated = UiText(core.c_str());
  return translated == QString::fromStdString(core) ? QString::fromStdString(source) : translated;
}

std::string UiWording(const char* source) { return UiText(source).toStdString(); }

}  // namespace kvx
