#pragma once
// The page host of the settings window: the sidebar on the left (logo and "Tappora", "SETTINGS",
// the five page entries, free space, "Exit") and, on the right, the content area holding the page
// card with the selected page. A page is built when it is selected and dropped when another one
// is; a page that has no builder yet shows an empty card. Above the card, a notice line says what
// the whole window needs to say (that settings cannot be saved), while there is something to say.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class NoticeLine;
class QScrollArea;
class SidebarItem;

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  struct Entry {
    std::string icon;
    QString label;
    std::function<QWidget*()> build;  // empty: an empty page card
  };

  // `logoPath` is the logo image file; `entries` are the pages from top to bottom.
  SettingsPage(QString logoPath, std::vector<Entry> entries, QWidget* parent = nullptr);

  int selectedIndex() const { return selected_; }
  void select(int index);
  // The page shown in the card (null for an empty card).
  QWidget* currentPage() const { return page_; }
  SidebarItem* entryItem(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  // The Tab stops of the sidebar, then those of the content area, each in reading order.
  QList<QWidget*> tabChain() const;
  SidebarItem* exitItem() const { return exit_; }
  // Shows `text` in the notice line at the top of the content area; empty hides it.
  void setNotice(const QString& text);
  NoticeLine* notice() const { return notice_; }

  static constexpr int sidebarWidth = 200;

 signals:
  void exitRequested();
  void selectionChanged(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<Entry> entries_;
  std::vector<SidebarItem*> items_;
  SidebarItem* exit_;
  NoticeLine* notice_;
  QWidget* sidebar_;
  QWidget* content_;
  QWidget* card_;
  QScrollArea* scroll_;
  QWidget* page_ = nullptr;
  int selected_ = -1;
};
