// The options dialog: three pages over a working copy of the settings, and
// the start-up entry, which its check box changes at once.
#pragma once

#include <functional>
#include <optional>

#include "platform/autostart_entry.h"
#include "ui/app_settings.h"
#include "ui/colorref.h"
#include "ui/tree_prop_sheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QToolButton;

namespace kvx {

class CColorLabel;

// The colour the user chose starting from initial, or nothing on Cancel.
using ColorChooser = std::function<std::optional<ColorRef>(ColorRef initial, QWidget* parent)>;

// The refusal of a critical temperature outside 0 to 300.
inline constexpr const char* kCriticalRangeMessage =
    QT_TRANSLATE_NOOP("kvx::COptions_Temperature", "请输入一个介于 0 和 300 之间的整数。");

class COptions_General : public COptionsPage {
  Q_OBJECT

 public:
  COptions_General(AppSettings& settings, StartupEntry entry, QWidget* parent = nullptr);

  QCheckBox* minimizedBox() const { return minimized_; }
  QCheckBox* startupBox() const { return startup_; }
  QComboBox* languageList() const { return language_; }

 protected:
  void Init() override;

 private:
  void OnStartupClicked(bool checked);

  AppSettings& settings_;
  StartupEntry entry_;
  QCheckBox* minimized_ = nullptr;
  QCheckBox* startup_ = nullptr;
  QComboBox* language_ = nullptr;
};

class COptions_BasicTests : public COptionsPage {
  Q_OBJECT

 public:
  explicit COptions_BasicTests(AppSettings& settings, QWidget* parent = nullptr);

  bool Apply() override;
  QSlider* speedSlider() const { return speed_; }
  QComboBox* blockSizeList() const { return blockSize_; }

 protected:
  void Init() override;

 private:
  AppSettings& settings_;
  QSlider* speed_ = nullptr;
  QComboBox* blockSize_ = nullptr;
};

class COptions_Temperature : public COptionsPage {
  Q_OBJECT

 public:
  COptions_Temperature(AppSettings& settings, ColorChooser chooser, QWidget* parent = nullptr);

  bool Apply() override;
  QRadioButton* celsiusButton() const { return celsius_; }
  QRadioButton* fahrenheitButton() const { return fahrenheit_; }
  QCheckBox* showBothBox() const { return showBoth_; }
  QCheckBox* trayIconBox() const { return trayIcon_; }
  CColorLabel* normalSwatch() const { return normalSwatch_; }
  CColorLabel* criticalSwatch() const { return criticalSwatch_; }
  QLineEdit* criticalEdit() const { return criticalEdit_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 protected:
  void Init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The edit field's value when it holds an integer from 0 to 300; else the
  // refusal is shown and the field gets the focus.
  std::optional<int> ReadCritical();
  void OnUnitClicked(int units);
  void ChooseColour(CColorLabel* swatch, ColorRef& setting);
  void Step(int delta);

  AppSettings& settings_;
  ColorChooser chooser_;
  QButtonGroup* units_ = nullptr;
  QRadioButton* celsius_ = nullptr;
  QRadioButton* fahrenheit_ = nullptr;
  QCheckBox* showBoth_ = nullptr;
  QCheckBox* trayIcon_ = nullptr;
  CColorLabel* normalSwatch_ = nullptr;
  CColorLabel* criticalSwatch_ = nullptr;
  QLineEdit* criticalEdit_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
};

// The dialog "选项" with its three pages over working, opening on the first;
// the caller runs it with exec() and copies working back on Accepted. An
// empty chooser is the standard colour dialog.
class COptionsSheet : public CTreePropSheet {
  Q_OBJECT

 public:
  COptionsSheet(QWidget* parent, AppSettings& working, StartupEntry entry, ColorChooser chooser = {});

  COptions_General* generalPage() const { return general_; }
  COptions_BasicTests* basicTestsPage() const { return basicTests_; }
  COptions_Temperature* temperaturePage() const { return temperature_; }

 private:
  COptions_General* general_ = nullptr;
  COptions_BasicTests* basicTests_ = nullptr;
  COptions_Temperature* temperature_ = nullptr;
};

}  // namespace kvx
