#include "settings/cursor.h"

#include "core/async.h"
#include "cursor_overlay/mouse_cursor_overlay.h"
#include "model/cursor_theme.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/cursor_theme_tile.h"
#include "settings/widgets/decoration_tile.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/toggle_switch.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

#include <algorithm>

#include "settings/widgets/notice_line.h"

CursorPage::CursorPage(CursorPageDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("CursorPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(12);
  auto* heading = makeLabel(QStringLiteral("Cursor Highlight"), 24, QFont::Bold);
  heading->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(heading);
  if (!deps_.highlightAvailable) {
    auto* unavailable = new NoticeLine;
    unavailable->setObjectName(QStringLiteral("highlight_unavailable"));
    unavailable->setNotice(QString::fromUtf8(highlightUnavailableText));
    layout->addWidget(unavailable);
  }

  auto* enable = new SettingTile("ads_click", QStringLiteral("Enable cursor Highlight"));
  shown_ = new ToggleSwitch;
  shown_->setObjectName(QStringLiteral("show_cursor"));
  enable->setTrailing(shown_);
  connect(shown_, &ToggleSwitch::clicked, this,
          [this](bool on) { fireAndForget(writeShown(on), "Writing show_cursor failed"); });
  layout->addWidget(enable);

  auto* themeTile = new SettingTile("auto_awesome", QStringLiteral("Select Themes"));
  themes_ = new CursorThemeGrid;
  themes_->setObjectName(QStringLiteral("cursor_theme"));
  themes_->setAccessibleName(themeTile->title());
  for (const auto& [name, theme] : cursorThemes()) {
    auto* tile = new CursorThemeTile(name);
    themes_->addTile(tile);
    connect(tile, &CursorThemeTile::clicked, this,
            [this, name = name] { fireAndForget(chooseTheme(name), "Writing cursor_theme failed"); });
  }
  themeTile->addRow(themes_);
  layout->addWidget(themeTile);

  auto* sizeTile = new SettingTile("photo_size_select_small", QStringLiteral("Size "));
  size_ = addSlider(settingKey::cursor_size, QStringLiteral("Size"), 0.5, 1.5);
  sizeTile->setTrailing(size_);
  layout->addWidget(sizeTile);

  auto* opacityTile = new SettingTile("opacity", QStringLiteral("Opacity"));
  opacity_ = addSlider(settingKey::cursor_opacity, QStringLiteral("Opacity"), 0, 1);
  opacityTile->setTrailing(opacity_);
  layout->addWidget(opacityTile);

  auto* colorTile = new SettingTile("palette", QStringLiteral("Highlight Color"));
  color_ = new DecorationTile(QString(), false, colorFromText(deps_.cacheState.value().cursor_color));
  color_->setObjectName(QStringLiteral("cursor_color"));
  color_->setAccessibleTitle(colorTile->title());
  color_->setFixedWidth(220);
  colorTile->setTrailing(color_);
  // Every colour the tile reports, possibly many while the picker is dragged.
  connect(color_, &DecorationTile::colorPicked, this,
          [this](QColor color) { fireAndForget(writeColor(color), "Writing cursor_color failed"); });
  layout->addWidget(colorTile);

  layout->addStretch(1);
  deps_.cacheState.watch(this, [this] { refresh(); });
  refresh();
}

CompactSlider* CursorPage::addSlider(SettingKey<double> key, const QString& name, double minimum, double maximum) {
  auto* slider = new CompactSlider;
  slider->setObjectName(QString::fromLatin1(key.name));
  slider->setAccessibleName(name);
  slider->setRange(minimum, maximum);
  slider->setSingleStep(0.05);
  slider->setPageStep(0.25);
  slider->setFixedWidth(220);
  slider->setValueText([](double value) { return QString::number(value, 'f', 2); });
  // Every change, also each step of a drag, is written unrounded and not awaited: the highlight
  // follows the slider while it moves.
  connect(slider, &CompactSlider::valueChanged, this, [this, key](double value) {
    fireAndForget(deps_.store.put(key, value), std::string("Writing ") + key.name + " failed");
  });
  return slider;
}

void CursorPage::refresh() {
  const CacheState& s = deps_.cacheState.value();
  shown_->setChecked(s.show_cursor);
  for (CursorThemeTile* tile : themes_->tiles()) tile->setSelected(tile->themeName() == s.cursor_theme);
  size_->setValue(std::clamp(s.cursor_size, 0.5, 1.5));
  opacity_->setValue(std::clamp(s.cursor_opacity, 0.0, 1.0));
  color_->setColor(colorFromText(s.cursor_color));
}

QCoro::Task<> CursorPage::writeShown(bool on) {
  QPointer<CursorPage> self(this);
  co_await deps_.store.put(settingKey::show_cursor, on);
  if (self) refresh();
}

QCoro::Task<> CursorPage::chooseTheme(std::string name) {
  SettingsAccess& store = deps_.store;
  co_await store.put(settingKey::cursor_theme, std::move(name));
  // Announces the record with force: this page and the overlays show the new selection.
  store.update();
}

QCoro::Task<> CursorPage::writeColor(QColor color) {
  QPointer<CursorPage> self(this);
  SettingsAccess& store = deps_.store;
  // Red, green and blue only: the highlight's transparency is the opacity slider's.
  co_await store.put(settingKey::cursor_color, hexColorText(color).toStdString());
  store.update();
  if (self) refresh();
}

QColor CursorPage::colorFromText(const std::string& text) {
  QString name = QString::fromStdString(text).toLower();
  name.remove(QChar(' '));
  // Only plain names: QColor would also take "#…" forms here.
  if (!name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c >= 'a' && c <= 'z'; }) &&
      QColor::isValidColorName(name))
    return QColor::fromString(name);
  return parseCursorColor(text).value_or(QColor::fromRgba(fallbackCursorColor));
}
