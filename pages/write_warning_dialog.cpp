#include "pages/write_warning_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

#include <optional>

#include "ui/dialog_layout.h"
#include "ui/translation.h"
#include "jobs/run_lock_refusal.h"
#include "jobs/write_access.h"
#include "jobs/write_warning_text.h"

namespace kvx {

namespace {

constexpr ControlRect kDialogSize{0, 0, 276, 94};
constexpr ControlRect kGroupRect{33, 1, 211, 39};
constexpr ControlRect kOkRect{73, 73, 50, 14};
constexpr ControlRect kCancelRect{154, 73, 50, 14};
constexpr ControlRect kMessageRect{47, 7, 182, 32};
constexpr ControlRect kConfirmRect{105, 58, 59, 10};
constexpr ControlRect kLeftIconRect{7, 7, 21, 20};
constexpr ControlRect kRightIconRect{248, 7, 21, 20};
constexpr ControlRect kDeviceRect{47, 44, 182, 8};
// The size the system draws its message icons at.
constexpr int kIconPixels = 32;

QPixmap Icon(const QString& resource) {
  QPixmap pixmap(kIconPixels, kIconPixels);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

}  // namespace

CWriteWarningDialog::CWriteWarningDialog(const DriveRecord* disk, DiskSystem* system,
                                         QWidget* parent)
    : QDialog(parent) {
  setFont(DialogFont());
  const DialogFontMetrics font = MeasureDialogFont(DialogFont());
  const ControlRect size = DialogRectToPixels(kDialogSize, font);
  setFixedSize(size.width, size.height);

  // The frame first, so that the texts lie above it.
  auto* group = new QGroupBox(this);
  PlaceControl(group, kGroupRect, font);
  ok_ = new QPushButton(tr("确定"), this);
  ok_->setDefault(true);
  ok_->setEnabled(false);
  PlaceControl(ok_, kOkRect, font);
  auto* cancel = new QPushButton(tr("取消"), this);
  PlaceControl(cancel, kCancelRect, font);
  message_ = new QLabel(this);
  message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PlaceControl(message_, kMessageRect, font);
  confirm_ = new QCheckBox(tr("运行写入测试"), this);
  PlaceControl(confirm_, kConfirmRect, font);
  WidenToText(confirm_);
  auto* leftIcon = new QLabel(this);
  PlaceControl(leftIcon, kLeftIconRect, font);
  auto* rightIcon = new QLabel(this);
  PlaceControl(rightIcon, kRightIconRect, font);
  device_ = new QLabel(this);
  device_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PlaceControl(device_, kDeviceRect, font);

  std::optional<DiskLockHolder> busy;
  if (disk && system) {
    WriteAccess access = OpenForWriting(*system, *disk);
    writingHandle_ = std::move(access.handle);
    busy = access.holder;
  }
  writable_ = writingHandle_ != nullptr;
  const bool writable = writable_;

  message_->setText(UiText(writable ? kWriteWarningText : kWriteDisabledText));
  // A disk that another Korvex process tests is refused with its name.
  if (busy) {
    message_->setWordWrap(true);
    message_->setText(QString::fromStdString(DiskBusyText(*busy, UiWording)));
  }
  confirm_->setEnabled(writable);
  const QPixmap icon = Icon(writable ? QStringLiteral(":/icons/warning.svg")
                                     : QStringLiteral(":/icons/error.svg"));
  leftIcon->setPixmap(icon);
  rightIcon->setPixmap(icon);
  setWindowTitle(UiText(writable ? kWarningCaption : kErrorCaption));
  if (disk) device_->setText(UiText(WriteWarningDeviceLine(*disk, UiWording)));

  connect(confirm_, &QCheckBox::toggled, ok_, &QPushButton::setEnabled);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace kvx
