#include "ui/tree_prop_sheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/dialog_layout.h"

namespace kvx {

namespace {

// The page icons are 13 × 13 pictures.
constexpr int kIconPixels = 13;
constexpr int kSpacing = 7;
const QColor kCaptionBand(0xDD, 0xE4, 0xEE);

QLabel* MakeCaption(QWidget* parent) {
  auto* caption = new QLabel(parent);
  QFont bold = DialogFont();
  bold.setBold(true);
  caption->setFont(bold);
  caption->setAutoFillBackground(true);
  QPalette band = caption->palette();
  band.setColor(QPalette::Window, kCaptionBand);
  caption->setPalette(band);
  caption->setContentsMargins(6, 3, 6, 3);
  return caption;
}

}  // namespace

void COptionsPage::MarkShown() {
  if (shown_) return;
  shown_ = true;
  Init();
}

CTreePropSheet::CTreePropSheet(const QString& title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  setFont(DialogFont());

  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setFixedWidth(kTreeWidth);
  tree_->setIconSize(QSize(kIconPixels, kIconPixels));
  caption_ = MakeCaption(this);
  stack_ = new QStackedWidget(this);
  ok_ = new QPushButton(tr("确定"), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(tr("取消"), this);

  auto* pageColumn = new QVBoxLayout;
  pageColumn->setSpacing(kSpacing);
  pageColumn->addWidget(caption_);
  pageColumn->addWidget(stack_, 1);
  auto* body = new QHBoxLayout;
  body->setSpacing(kSpacing);
  body->addWidget(tree_);
  body->addLayout(pageColumn, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
  outer->setSpacing(kSpacing);
  outer->addLayout(body, 1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  tree_->setAccessibleName(tr("选项页"));

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) SetCurrentPage(tree_->indexOfTopLevelItem(item));
  });
  connect(ok_, &QPushButton::clicked, this, &CTreePropSheet::accept);
  connect(cancel_, &QPushButton::clicked, this, &CTreePropSheet::reject);
}

void CTreePropSheet::AddPage(COptionsPage* page, const QString& caption, const QIcon& icon) {
  pages_.push_back({page, caption});
  stack_->addWidget(page);
  WidenToTexts(page);
  // The tree, then the pages' own controls (Tab skips the hidden ones),
  // then the buttons.
  QWidget* last = tree_;
  for (const Entry& entry : pages_) {
    for (QWidget* stop : ReadingTabStops(entry.page)) {
      setTabOrder(last, stop);
      last = stop;
    }
  }
  setTabOrder(last, ok_);
  setTabOrder(ok_, cancel_);
  auto* item = new QTreeWidgetItem(tree_, QStringList{caption});
  item->setIcon(0, icon);
  if (pages_.size() == 1) ShowPage(0);
}

void CTreePropSheet::SetCurrentPage(int index) {
  if (index < 0 || index >= PageCount()) return;
  ShowPage(index);
  if (isVisible()) pages_[index].page->MarkShown();
}

int CTreePropSheet::CurrentPage() const { return stack_->currentIndex(); }

void CTreePropSheet::ShowPage(int index) {
  stack_->setCurrentIndex(index);
  caption_->setText(pages_[index].caption);
  QTreeWidgetItem* item = tree_->topLevelItem(index);
  if (tree_->currentItem() != item) tree_->setCurrentItem(item);
}

void CTreePropSheet::accept() {
  std::vector<int> order;
  if (CurrentPage() >= 0) order.push_back(CurrentPage());
  for (int i = 0; i < PageCount(); ++i)
    if (i != CurrentPage()) order.push_back(i);
  for (const int i : order) {
    COptionsPage* page = pages_[i].page;
    if (page->shown() && !page->Apply()) {
      SetCurrentPage(i);
      return;
    }
  }
  QDialog::accept();
}

void CTreePropSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SetCurrentPage(CurrentPage());
}

}  // namespace kvx
