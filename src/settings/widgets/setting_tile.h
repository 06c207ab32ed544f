#pragma once
// A setting tile: a rounded card in the tile colour with a 0.5-pixel border, an icon on the left,
// a title (14 px, semi-bold) with an optional subtitle, and a control on the right. Further rows
// (a check box with key chips, a slider) sit below a divider, aligned with the title. A screen
// reader sees a tile as a group named after its title.
// An action tile is itself the button: it shows an arrow, takes the focus and emits `clicked`.
//
//   auto* tile = new SettingTile("keyboard", "Keystroke", "Highlight the keystrokes");
//   tile->setTrailing(new ToggleSwitch);        // the switch's accessible name becomes "Keystroke"
//   auto* row = new TileRow("Enable shortcut");
//   row->setLeading(new AccentCheckBox);
//   row->addTrailing(new KeyChips({"Ctrl", "Alt", "SHIFT", "K"}));
//   tile->addRow(row);

#include "settings/widgets/control.h"

#include <QString>

#include <string>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

// One further row of a tile: an optional leading control, a title (optionally followed by an
// icon), and trailing controls at the right.
class TileRow : public QWidget {
  Q_OBJECT
 public:
  explicit TileRow(QString title, std::string titleIcon = {}, QWidget* parent = nullptr);
  // The leading control gets the row's title as its accessible name when it has none.
  void setLeading(QWidget* control);
  void addTrailing(QWidget* widget, int stretch = 0);
  QString title() const { return title_; }

 private:
  QString title_;
  QHBoxLayout* layout_;
  int leadingAt_ = 0;
};

class SettingTile : public Control {
  Q_OBJECT
 public:
  SettingTile(std::string icon, QString title, QString subtitle = {}, QWidget* parent = nullptr);

  QString title() const { return title_; }
  void setSubtitle(const QString& subtitle);
  QString subtitle() const;
  // The control at the right of the first row; it gets the tile's title as accessible name (and
  // the subtitle as description, kept up to date) unless it already has them.
  void setTrailing(QWidget* control);
  // A further row, lined up with the title (or, not indented, as wide as the card), below a
  // divider unless `divided` is false.
  void addRow(QWidget* row, bool indented = true, bool divided = true);
  // Makes the whole tile a button with an arrow on the right.
  void setAction(bool action);
  bool isAction() const { return action_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  // Only an action tile takes clicks; a plain one leaves them to the page.
  bool hitButton(const QPoint& pos) const override { return action_ && Control::hitButton(pos); }

 private:
  QString title_;
  QLabel* subtitle_;
  QHBoxLayout* header_;
  QVBoxLayout* rows_;
  struct ExtraRow {
    QWidget* widget;
    bool indented;
    bool divided;
  };
  QList<ExtraRow> extraRows_;
  QWidget* arrow_ = nullptr;
  QWidget* trailing_ = nullptr;
  bool action_ = false;
};

// A label in the window's font at a pixel size and weight, in the primary or secondary text colour.
QLabel* makeLabel(const QString& text, qreal pixelSize, QFont::Weight weight = QFont::Normal, bool secondary = false,
                  QWidget* parent = nullptr);
