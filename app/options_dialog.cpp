#include "app/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <utility>

#include "disk/smart.h"
#include "ui/color_label.h"
#include "ui/dialog_layout.h"
#include "ui/message_box.h"
#include "ui/qt_colorref.h"
#include "ui/translation.h"
#include "platform/wording.h"

namespace kvx {

namespace {

// Every page has the same size, so that the sheet does not jump between them.
constexpr ControlRect kPageSize{0, 0, 200, 126};

constexpr ControlRect kMinimizedRect{7, 7, 186, 12};
constexpr ControlRect kStartupRect{7, 22, 186, 12};
constexpr ControlRect kLanguageCaptionRect{7, 42, 70, 9};
constexpr ControlRect kLanguageListRect{80, 40, 113, 14};
constexpr ControlRect kLanguageNoteRect{7, 58, 186, 9};

constexpr ControlRect kRateGroupRect{7, 4, 186, 112};
constexpr ControlRect kSpeedCaptionRect{16, 18, 80, 9};
constexpr ControlRect kSpeedSliderRect{16, 30, 20, 76};
constexpr ControlRect kFastRect{40, 32, 50, 9};
constexpr ControlRect kAccurateRect{40, 95, 50, 9};
constexpr ControlRect kBlockCaptionRect{104, 18, 80, 9};
constexpr ControlRect kBlockListRect{104, 30, 76, 14};

constexpr ControlRect kUnitGroupRect{7, 4, 186, 30};
constexpr ControlRect kCelsiusRect{16, 15, 60, 12};
constexpr ControlRect kFahrenheitRect{96, 15, 60, 12};
constexpr ControlRect kShowBothRect{7, 40, 186, 12};
constexpr ControlRect kTrayIconRect{7, 54, 186, 12};
constexpr ControlRect kNormalCaptionRect{7, 74, 112, 9};
constexpr ControlRect kNormalSwatchRect{124, 72, 40, 13};
constexpr ControlRect kCriticalColourCaptionRect{7, 91, 112, 9};
constexpr ControlRect kCriticalSwatchRect{124, 89, 40, 13};
constexpr ControlRect kCriticalCaptionRect{7, 108, 112, 9};
constexpr ControlRect kCriticalEditRect{124, 106, 30, 13};
constexpr ControlRect kUpRect{154, 106, 9, 6};
constexpr ControlRect kDownRect{154, 112, 9, 7};

// The slider's positions, fast to accurate, in seconds per sample.
constexpr std::array<double, 5> kTestTimes = {0.125, 0.25, 0.5, 1, 2};
constexpr int kDefaultTestTimePosition = 2;
// Entry i is a block of 2^i sectors.
constexpr std::array<const char*, 15> kBlockSizes = {
    KVX_TRANSLATE_NOOP("kvx", "512 字节"), "1 KB",   "2 KB",   "4 KB", "8 KB", "16 KB", "32 KB", "64 KB",
    "128 KB",   "256 KB", "512 KB", "1 MB", "2 MB", "4 MB",  "8 MB"};
constexpr int kCriticalMin = 0;
constexpr int kCriticalMax = 300;
constexpr int kCelsius = 1;
constexpr int kFahrenheit = 2;

// A widget of the page, placed in dialog units.
template <typename Widget, typename... Args>
Widget* Place(COptionsPage* page, const ControlRect& rect, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., page);
  PlaceControl(widget, rect, MeasureDialogFont(DialogFont()));
  return widget;
}

void SetPageSize(COptionsPage* page) {
  page->setFont(DialogFont());
  const ControlRect size = DialogRectToPixels(kPageSize, MeasureDialogFont(DialogFont()));
  page->setMinimumSize(size.width, size.height);
}

std::optional<ColorRef> StandardColourDialog(ColorRef initial, QWidget* parent) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent, COptions_Temperature::tr("颜色"));
  if (!chosen.isValid()) return std::nullopt;
  return Rgb(chosen.red(), chosen.green(), chosen.blue());
}

QToolButton* ArrowButton(COptionsPage* page, const ControlRect& rect, Qt::ArrowType arrow) {
  auto* button = Place<QToolButton>(page, rect);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);

  return button;
}

}  // namespace

COptions_General::COptions_General(AppSettings& settings, StartupEntry entry, QWidget* parent)
    : COptionsPage(parent), settings_(settings), entry_(std::move(entry)) {
  SetPageSize(this);
  minimized_ = Place<QCheckBox>(this, kMinimizedRect, tr("启动时最小化"));
  startup_ = Place<QCheckBox>(this, kStartupRect, tr("随系统启动"));
  auto* languageCaption = Place<QLabel>(this, kLanguageCaptionRect, tr("界面语言"));
  language_ = Place<QComboBox>(this, kLanguageListRect);
  languageCaption->setBuddy(language_);
  // In the order of the setting's values; a language's own name is never translated.
  language_->addItem(tr("按系统区域设置"));
  language_->addItem(QStringLiteral("中文"));
  language_->addItem(QStringLiteral("English"));
  Place<QLabel>(this, kLanguageNoteRect, tr("新的界面语言在下次启动时生效。"));
  connect(minimized_, &QCheckBox::clicked, this,
          [this](bool checked) { settings_.startMinimized = checked ? 1 : 0; });
  connect(language_, &QComboBox::activated, this, [this](int index) { settings_.language = index; });
  connect(startup_, &QCheckBox::clicked, this, &COptions_General::OnStartupClicked);
}

void COptions_General::Init() {
  minimized_->setChecked(settings_.startMinimized != 0);
  startup_->setChecked(IsStartupEntryPresent(entry_));
  language_->setCurrentIndex(std::clamp(settings_.language, kLanguageByLocale, kLanguageEnglish));
}

void COptions_General::OnStartupClicked(bool checked) {
  if (checked ? AddStartupEntry(entry_) : RemoveStartupEntry(entry_)) return;
  ShowError(this, tr("Error changing setting"));
  startup_->setChecked(!checked);
}

COptions_BasicTests::COptions_BasicTests(AppSettings& settings, QWidget* parent)
    : COptionsPage(parent), settings_(settings) {
  SetPageSize(this);
  Place<QGroupBox>(this, kRateGroupRect, tr("传输速率"));
  auto* speedCaption = Place<QLabel>(this, kSpeedCaptionRect, tr("测试速度/准确性"));
  speed_ = Place<QSlider>(this, kSpeedSliderRect, Qt::Vertical);
  speed_->setRange(0, static_cast<int>(kTestTimes.size()) - 1);
  speed_->setPageStep(1);
  speed_->setTickPosition(QSlider::TicksRight);
  // Fast at the top, as the captions beside it say.
  speed_->setInvertedAppearance(true);
  speed_->setInvertedControls(true);
  speedCaption->setBuddy(speed_);
  Place<QLabel>(this, kFastRect, tr("快速"));
  Place<QLabel>(this, kAccurateRect, tr("准确性"));
  auto* blockCaption = Place<QLabel>(this, kBlockCaptionRect, tr("块大小"));
  blockSize_ = Place<QComboBox>(this, kBlockListRect);
  blockCaption->setBuddy(blockSize_);
  for (const char* text : kBlockSizes) blockSize_->addItem(UiText(text));
  blockSize_->setMaxVisibleItems(static_cast<int>(kBlockSizes.size()));
  connect(blockSize_, &QComboBox::activated, this,
          [this](int index) { settings_.blockSize = int32_t{1} << index; });
}

void COptions_BasicTests::Init() {
  const auto found = std::find(kTestTimes.begin(), kTestTimes.end(), settings_.testTime);
  speed_->setValue(found == kTestTimes.end() ? kDefaultTestTimePosition
                                             : static_cast<int>(found - kTestTimes.begin()));
  int selected = -1;
  for (int i = 0; i < static_cast<int>(kBlockSizes.size()); ++i)
    if ((int32_t{1} << i) == settings_.blockSize) selected = i;
  blockSize_->setCurrentIndex(selected);
}

bool COptions_BasicTests::Apply() {
  settings_.testTime = kTestTimes[speed_->value()];
  return true;
}

COptions_Temperature::COptions_Temperature(AppSettings& settings, ColorChooser chooser,
                                           QWidget* parent)
    : COptionsPage(parent),
      settings_(settings),
      chooser_(chooser ? std::move(chooser) : ColorChooser(StandardColourDialog)) {
  SetPageSize(this);
  Place<QGroupBox>(this, kUnitGroupRect, tr("单位"));
  celsius_ = Place<QRadioButton>(this, kCelsiusRect, tr("摄氏"));
  fahrenheit_ = Place<QRadioButton>(this, kFahrenheitRect, tr("华氏"));
  units_ = new QButtonGroup(this);
  units_->addButton(celsius_, kCelsius);
  units_->addButton(fahrenheit_, kFahrenheit);
  showBoth_ = Place<QCheckBox>(this, kShowBothRect, tr("两种单位都显示在主窗口"));
  trayIcon_ = Place<QCheckBox>(this, kTrayIconRect, tr("在任务栏显示温度"));
  const QString normalCaption = tr("字体色彩 - 普通温度");
  Place<QLabel>(this, kNormalCaptionRect, normalCaption);
  normalSwatch_ = Place<CColorLabel>(this, kNormalSwatchRect);
  const QString criticalColourCaption = tr("字体色彩 - 临界温度");
  Place<QLabel>(this, kCriticalColourCaptionRect, criticalColourCaption);
  criticalSwatch_ = Place<CColorLabel>(this, kCriticalSwatchRect);
  auto* criticalCaption = Place<QLabel>(this, kCriticalCaptionRect, tr("临界温度"));
  criticalEdit_ = Place<QLineEdit>(this, kCriticalEditRect);
  criticalCaption->setBuddy(criticalEdit_);
  up_ = ArrowButton(this, kUpRect, Qt::UpArrow);
  down_ = ArrowButton(this, kDownRect, Qt::DownArrow);
  up_->setAccessibleName(tr("升高临界温度"));
  down_->setAccessibleName(tr("降低临界温度"));

  // A swatch opens its colour dialog with a click, or with Space or Enter
  // once it has the focus.
  for (CColorLabel* swatch : {normalSwatch_, criticalSwatch_}) {
    swatch->setFrameShape(QFrame::Box);
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->setFocusPolicy(Qt::StrongFocus);
    swatch->installEventFilter(this);
  }
  normalSwatch_->setAccessibleName(normalCaption);
  criticalSwatch_->setAccessibleName(criticalColourCaption);
  criticalEdit_->installEventFilter(this);
  connect(units_, &QButtonGroup::idClicked, this, &COptions_Temperature::OnUnitClicked);
  connect(showBoth_, &QCheckBox::clicked, this,
          [this](bool checked) { settings_.temperatureShowBoth = checked ? 1 : 0; });
  connect(trayIcon_, &QCheckBox::clicked, this,
          [this](bool checked) { settings_.temperatureTrayIcon = checked ? 1 : 0; });
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void COptions_Temperature::Init() {
  (settings_.temperatureUnits == kCelsius ? celsius_ : fahrenheit_)->setChecked(true);
  trayIcon_->setChecked(settings_.temperatureTrayIcon != 0);
  showBoth_->setChecked(settings_.temperatureShowBoth != 0);
  normalSwatch_->SetBackgroundColor(settings_.temperatureColor);
  normalSwatch_->SetText(QString());
  criticalSwatch_->SetBackgroundColor(settings_.criticalTemperatureColor);
  criticalSwatch_->SetText(QString());
  criticalEdit_->setText(QString::number(settings_.criticalTemperature));
}

bool COptions_Temperature::Apply() {
  const std::optional<int> critical = ReadCritical();
  if (!critical) return false;
  settings_.criticalTemperature = *critical;
  return true;
}

bool COptions_Temperature::eventFilter(QObject* watched, QEvent* event) {
  const bool keyed = event->type() == QEvent::KeyPress &&
                     (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
  const bool clicked = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  if (keyed || clicked) {
    if (watched == normalSwatch_) ChooseColour(normalSwatch_, settings_.temperatureColor);
    if (watched == criticalSwatch_) ChooseColour(criticalSwatch_, settings_.criticalTemperatureColor);
  }
  if (watched == criticalEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return COptionsPage::eventFilter(watched, event);
}

std::optional<int> COptions_Temperature::ReadCritical() {
  bool ok = false;
  const int value = criticalEdit_->text().trimmed().toInt(&ok, 10);
  if (ok && value >= kCriticalMin && value <= kCriticalMax) return value;
  ShowError(this, tr(kCriticalRangeMessage));
  criticalEdit_->setFocus();
  criticalEdit_->selectAll();
  return std::nullopt;
}

void COptions_Temperature::OnUnitClicked(int units) {
  const bool wasCelsius = settings_.temperatureUnits == kCelsius;
  std::optional<int> critical = ReadCritical();
  if (!critical) {
    // The unit stays what it was while the value cannot be converted.
    (wasCelsius ? celsius_ : fahrenheit_)->setChecked(true);
    return;
  }
  settings_.temperatureUnits = units;
  const bool nowCelsius = units == kCelsius;
  if (nowCelsius != wasCelsius) {
    critical = nowCelsius ? FahrenheitToCelsius(*critical) : CelsiusToFahrenheit(*critical);
    criticalEdit_->setText(QString::number(*critical));
  }
  settings_.criticalTemperature = *critical;
}

void COptions_Temperature::ChooseColour(CColorLabel* swatch, ColorRef& setting) {
  const std::optional<ColorRef> chosen = chooser_(setting, this);
  if (!chosen) return;
  setting = *chosen;
  swatch->SetBackgroundColor(setting);
  swatch->SetText(QString());
  swatch->update();
}

void COptions_Temperature::Step(int delta) {
  bool ok = false;
  const int typed = criticalEdit_->text().trimmed().toInt(&ok, 10);
  const int from = ok ? typed : settings_.criticalTemperature;
  const int start = std::clamp(from, kCriticalMin, kCriticalMax);
  criticalEdit_->setText(QString::number(std::clamp(start + delta, kCriticalMin, kCriticalMax)));
}

COptionsSheet::COptionsSheet(QWidget* parent, AppSettings& working, StartupEntry entry,
                             ColorChooser chooser)
    : CTreePropSheet(tr("选项"), parent) {
  general_ = new COptions_General(working, std::move(entry));
  basicTests_ = new COptions_BasicTests(working);
  temperature_ = new COptions_Temperature(working, std::move(chooser));
  AddPage(general_, tr("常规"), QIcon(QStringLiteral(":/options/general.svg")));
  AddPage(basicTests_, tr("基准"), QIcon(QStringLiteral(":/options/benchmark.svg")));
  AddPage(temperature_, tr("温度"), QIcon(QStringLiteral(":/options/temperature.svg")));
}

}  // namespace kvx
