#include "pages/history_page.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "jobs/history_view.h"
#include "pages/health_view.h"
#include "pages/history_chart.h"
#include "ui/app_settings.h"
#include "ui/qt_colorref.h"
#include "ui/translation.h"

namespace kvx {

namespace {

constexpr ControlRect kPageRect{0, 0, 357, 210};
// The regressions shown at the top; older ones are counted after them.
constexpr size_t kNoticeLines = 3;
constexpr ColorRef kAttributeColor = Rgb(255, 255, 0);
constexpr ColorRef kStatusColor = kWindowTextColor;
const char* const kRunColumns[] = {QT_TRANSLATE_NOOP("kvx::CHistory", "时间"),
                                   QT_TRANSLATE_NOOP("kvx::CHistory", "测试"),
                                   QT_TRANSLATE_NOOP("kvx::CHistory", "结果")};

void SetBox(QWidget* control, const PageBox& box) {
  control->setGeometry(box.left, box.top, box.width, box.height);
}

}  // namespace

CHistory::CHistory(ShellState& shell, uint32_t resizeBit, QWidget* parent) : CDiskPage(shell, resizeBit, parent) {
  Place(this, kPageRect);
  size_ = size();

  notices_ = new QLabel(this);
  notices_->setWordWrap(true);
  notices_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  temperature_ = new CHistoryChart(this);
  attributes_ = new QComboBox(this);
  attributes_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  attribute_ = new CHistoryChart(this);
  curves_ = new CHistoryChart(this);
  runs_ = new QTreeWidget(this);
  runs_->setRootIsDecorated(false);
  runs_->setColumnCount(static_cast<int>(std::size(kRunColumns)));
  QStringList headings;
  for (const char* c : kRunColumns) headings << tr(c);
  runs_->setHeaderLabels(headings);
  runs_->header()->setSectionsMovable(false);

  connect(attributes_, &QComboBox::activated, this, [this](int index) {
    chosenKey_ = attributes_->itemData(index).toInt();
    ShowAttribute();
  });
  Reload();
}

void CHistory::HandDisk(DriveRecord* disk, AppSettings* settings) {
  disk_ = disk;
  settings_ = settings;
  if (isVisible()) Reload();
}

// A hidden tab reads the history when it is shown, not at start-up or on
// every refresh of another tab.
void CHistory::RefreshOnTimer() {
  if (isVisible()) Reload();
}

void CHistory::showEvent(QShowEvent* event) {
  CDiskPage::showEvent(event);
  Reload();
}

void CHistory::RelayoutControls() {
  size_ += QSize(resize.growX, resize.growY);
  LayOut();
  TakeGrowth();
}

bool CHistory::Fahrenheit() const { return settings_ && settings_->temperatureUnits != 1; }

void CHistory::Reload() {
  kept_ = static_cast<bool>(shell_.loadHistory);
  history_ = disk_ && kept_ ? shell_.loadHistory(*disk_) : DriveHistory{};
  ShowNotices();
  const ColorRef temperatureColor = settings_ ? settings_->temperatureColor : Rgb(255, 255, 255);
  temperature_->Show(TemperatureChart(history_, Fahrenheit()), temperatureColor,
                     Fahrenheit() ? tr("温度（℉）") : tr("温度（℃）"));
  curves_->Show(BenchCurveChart(history_), settings_ ? settings_->readColor : Rgb(0, 192, 255),
                tr("读取基准曲线（MB/秒）"));
  FillAttributes();
  FillRuns();
  LayOut();
}

void CHistory::ShowNotices() {
  QStringList lines;
  for (const std::string& line : NoticeLines(kept_ ? &history_ : nullptr, kNoticeLines, UiWording))
    lines << QString::fromStdString(line);
  notices_->setText(lines.join(u'\n'));
  const bool worse = !history_.regressions.empty();
  QFont font = notices_->font();
  font.setBold(worse);
  notices_->setFont(font);
  QPalette palette = notices_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(worse ? kHealthFailedColor : kStatusColor));
  notices_->setPalette(palette);
}

void CHistory::FillAttributes() {
  const std::vector<AttributeChoice> choices = AttributeChoices(history_, UiWording);
  bool chosenOffered = false;
  for (const AttributeChoice& c : choices) chosenOffered = chosenOffered || c.key == chosenKey_;
  if (!chosenOffered) chosenKey_ = PreferredAttribute(choices);
  attributes_->clear();
  for (const AttributeChoice& c : choices) {
    attributes_->addItem(QString::fromStdString(c.label), c.key);
    if (c.key == chosenKey_) attributes_->setCurrentIndex(attributes_->count() - 1);
  }
  attributes_->setEnabled(!choices.empty());
  ShowAttribute();
}

void CHistory::ShowAttribute() {
  attribute_->Show(AttributeChart(history_, chosenKey_), kAttributeColor, tr("原始值"));
}

void CHistory::FillRuns() {
  runs_->clear();
  for (const RunRow& row : RunRows(history_)) {
    const RunRowTexts texts = RunRowTextsOf(row, Fahrenheit(), UiWording);
    runs_->addTopLevelItem(new QTreeWidgetItem(
        {QString::fromStdString(texts.time), QString::fromStdString(texts.test), QString::fromStdString(texts.figures)}));
  }
  for (int c = 0; c < runs_->columnCount(); ++c) runs_->resizeColumnToContents(c);
}

void CHistory::LayOut() {
  const int noticeHeight = notices_->heightForWidth(size_.width());
  const HistoryLayout layout =
      LayoutHistoryPage(size_.width(), size_.height(), noticeHeight, attributes_->sizeHint().height());
  SetBox(notices_, layout.notices);
  SetBox(temperature_, layout.temperature);
  SetBox(attributes_, layout.choice);
  SetBox(attribute_, layout.attribute);
  SetBox(curves_, layout.curves);
  SetBox(runs_, layout.runs);
}

}  // namespace kvx
