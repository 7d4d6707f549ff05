// A property sheet whose pages are chosen from a tree on its left, with the
// current page's caption above the page and OK and Cancel below.
#pragma once

#include <QDialog>
#include <QWidget>

#include <vector>

class QIcon;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace kvx {

// A page of the sheet. It fills its controls the first time the sheet shows
// it; a page never shown takes no part in OK.
class COptionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit COptionsPage(QWidget* parent = nullptr) : QWidget(parent) {}

  // True once the sheet has shown the page.
  bool shown() const { return shown_; }
  // The OK step: takes the page's fields; false refuses, and the sheet stays open on the page.
  virtual bool Apply() { return true; }

 protected:
  // Fills the controls; called once, when the page is first shown.
  virtual void Init() {}

 private:
  friend class CTreePropSheet;
  void MarkShown();

  bool shown_ = false;
};

class CTreePropSheet : public QDialog {
  Q_OBJECT

 public:
  // The width of the page tree, in pixels.
  static constexpr int kTreeWidth = 150;

  explicit CTreePropSheet(const QString& title, QWidget* parent = nullptr);

  // Adds a page after the others; the sheet owns it from then on.
  void AddPage(COptionsPage* page, const QString& caption, const QIcon& icon);
  // Shows the page at index; a page is told of its first showing once the sheet is visible.
  void SetCurrentPage(int index);
  // The index of the current page, -1 while there is none.
  int CurrentPage() const;
  int PageCount() const { return static_cast<int>(pages_.size()); }

  QTreeWidget* tree() const { return tree_; }
  QLabel* captionLabel() const { return caption_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

  // Applies every shown page, the current one first; a refusal keeps the
  // sheet open on the refusing page.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Entry {
    COptionsPage* page;
    QString caption;
  };

  void ShowPage(int index);

  std::vector<Entry> pages_;
  QTreeWidget* tree_ = nullptr;
  QLabel* caption_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace kvx
