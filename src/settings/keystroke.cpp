#include "settings/keystroke.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "model/keystroke_theme.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/decoration_tile.h"
#include "settings/widgets/divider.h"
#include "settings/widgets/drop_down.h"
#include "settings/widgets/expand_header.h"
#include "settings/widgets/horizontal_list.h"
#include "settings/widgets/keycap_preview.h"
#include "settings/widgets/round_icon_button.h"
#include "settings/widgets/segmented_choice.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/theme_tiles.h"
#include "settings/widgets/toggle_switch.h"
#include "state/key_filter.h"
#include "theme.h"

namespace {

// The template in force: the one named by the settings, or "Default" for a name the catalogue
// does not know (nothing is written for it).
const KeyThemeTemplate& templateInForce(const CacheState& s) {
  if (const KeyThemeTemplate* t = findKeystrokeTemplate(s.keystroke_theme_name)) return *t;
  return keystrokeTemplates().front();
}

int templateIndex(const KeyThemeTemplate& t) {
  const auto& all = keystrokeTemplates();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (&all[i] == &t) return static_cast<int>(i);
  return 0;
}

// The colour tiles of "Advanced": group, title, the colour shown for a scheme, the colour changed.
struct ColourRow {
  const char* group;
  const char* title;
  Argb (*shown)(const KeyThemeScheme&);
  OptionalArgb KeyThemeScheme::Changes::*change;
};

const ColourRow colourRows[] = {
    {"Window", "Background", [](const KeyThemeScheme& s) { return s.window; }, &KeyThemeScheme::Changes::window},
    {"Normal Keys", "Key", [](const KeyThemeScheme& s) { return s.key.value_or(0x00000000u); },
     &KeyThemeScheme::Changes::key},
    {"Normal Keys", "Shadow", [](const KeyThemeScheme& s) { return s.shadow.value_or(0x00000000u); },
     &KeyThemeScheme::Changes::shadow},
    {"Normal Keys", "Text & icon", [](const KeyThemeScheme& s) { return s.textColor; },
     &KeyThemeScheme::Changes::textColor},
    {"Modifier keys", "Key",
     [](const KeyThemeScheme& s) { return s.modifierKey.value_or(s.key.value_or(0xFFFFFFFFu)); },
     &KeyThemeScheme::Changes::modifierKey},
    {"Modifier keys", "Shadow",
     [](const KeyThemeScheme& s) { return s.modifierShadow.value_or(s.shadow.value_or(0xFFFFFFFFu)); },
     &KeyThemeScheme::Changes::modifierShadow},
    {"Modifier keys", "Text & icon",
     [](const KeyThemeScheme& s) { return s.modifierKeyTextColor.value_or(s.textColor); },
     &KeyThemeScheme::Changes::modifierKeyTextColor},
};

QString rowName(const ColourRow& row) {
  return QString::fromLatin1(row.group) + QLatin1Char(' ') + QString::fromLatin1(row.title);
}

}  // namespace

double KeystrokePage::alignStep(double value) { return std::round(std::clamp(value, 0.0, 1.0) * 10000.0) / 10000.0; }

KeystrokePage::KeystrokePage(KeystrokeDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("KeystrokePage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(12);
  auto* heading = makeLabel(QStringLiteral("Keystroke"), 24, QFont::Bold);
  heading->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(heading);

  layout->addWidget(buildShownTile());
  layout->addWidget(buildPlacementTile());
  layout->addWidget(buildPositionTile());
  layout->addWidget(buildTemplateTile());
  layout->addWidget(buildThemesTile());
  layout->addStretch(1);

  deps_.cacheState.watch(this, [this] { refresh(); });
  refresh();
  // Displays: listened to first, enumerated now, then again every second while the page lives.
  connect(&deps_.displays, &DisplayService::displaysChanged, this, &KeystrokePage::enumerateDisplays);
  enumerateDisplays();
  scheduleRefresh();
}

// The switch, what the band shows (every key or the shortcuts only) and whether clicks join it.
SettingTile* KeystrokePage::buildShownTile() {
  auto* enable = new SettingTile("keyboard", QStringLiteral("Enable keystroke highlight"));
  shown_ = new ToggleSwitch;
  shown_->setObjectName(QStringLiteral("show_keystrokes"));
  enable->setTrailing(shown_);
  connect(shown_, &ToggleSwitch::clicked, this,
          [this](bool on) { fireAndForget(writeShown(on), "Writing show_keystrokes failed"); });
  // What the band shows: every key, or the shortcuts only; and whether clicks join it.
  auto* filterRow = new TileRow(QStringLiteral("Show"));
  filter_ = new SegmentedChoice({QStringLiteral("All keys"), QStringLiteral("Shortcuts only")});
  filter_->setObjectName(QStringLiteral("keystroke_filter"));
  filter_->setAccessibleName(QStringLiteral("Show"));
  filterRow->addTrailing(filter_);
  enable->addRow(filterRow);
  connect(filter_, &SegmentedChoice::chosen, this, [this](int index) {
    fireAndForget(
        deps_.store.put(settingKey::keystroke_filter, index == 1 ? keystrokeFilterShortcuts : keystrokeFilterAll),
        "Writing keystroke_filter failed");
  });
  auto* clicksRow = new TileRow(QStringLiteral("Show mouse clicks"));
  clicks_ = new ToggleSwitch;
  clicks_->setObjectName(QStringLiteral("show_mouse_clicks"));
  clicks_->setAccessibleName(QStringLiteral("Show mouse clicks"));
  clicksRow->addTrailing(clicks_);
  enable->addRow(clicksRow);
  connect(clicks_, &ToggleSwitch::clicked, this, [this](bool on) {
    fireAndForget(deps_.store.put(settingKey::show_mouse_clicks, on), "Writing show_mouse_clicks failed");
  });
  return enable;
}

// Monitor Placement: the display preview and the display choice.
SettingTile* KeystrokePage::buildPlacementTile() {
  auto* placement = new SettingTile("desktop_windows", QStringLiteral("Monitor Placement"));
  auto* refreshButton = new RoundIconButton("refresh");
  refreshButton->setObjectName(QStringLiteral("refreshDisplays"));
  refreshButton->setAccessibleName(QStringLiteral("Refresh the display list"));
  refreshButton->setToolTip(QStringLiteral("Refresh the display list"));
  connect(refreshButton, &QAbstractButton::clicked, this, &KeystrokePage::enumerateDisplays);
  placement->setTrailing(refreshButton);
  auto* placementBody = new QWidget;
  auto* placementLayout = new QVBoxLayout(placementBody);
  placementLayout->setContentsMargins(0, 0, 0, 0);
  placementLayout->setSpacing(12);
  preview_ = new DisplayPreview(deps_.cacheState, deps_.assetDirectory);
  placementLayout->addWidget(preview_, 0, Qt::AlignHCenter);
  displayChoice_ = new DropDown;
  displayChoice_->setObjectName(QStringLiteral("key_stroke_display_number"));
  displayChoice_->setAccessibleName(QStringLiteral("Display"));
  displayChoice_->setMinimumWidth(160);
  placementLayout->addWidget(displayChoice_, 0, Qt::AlignLeft);
  connect(displayChoice_, &QComboBox::activated, this, [this](int index) {
    const int number = displayChoice_->itemData(index).toInt();
    fireAndForget(deps_.store.put(settingKey::key_stroke_display_number, number),
                  "Writing key_stroke_display_number failed");
  });
  placement->addRow(placementBody, false);
  return placement;
}

// Position: the band's alignment on its display.
SettingTile* KeystrokePage::buildPositionTile() {
  auto* position = new SettingTile("open_with", QStringLiteral("Position "));
  // One divider under the title, none between the two rows.
  auto addAlign = [this, position](SettingKey<double> key, const QString& title, bool divided) {
    auto* row = new TileRow(title);
    auto* slider = new CompactSlider;
    slider->setObjectName(QString::fromLatin1(key.name));
    slider->setAccessibleName(title);
    slider->setRange(0, 1);
    slider->setSingleStep(0.01);
    slider->setPageStep(0.1);
    slider->setFixedWidth(300);
    slider->setValueText([](double value) { return QString::number(alignStep(value), 'f', 4); });
    row->addTrailing(slider);
    position->addRow(row, true, divided);
    // Every change, also each step of a drag, is written at once and not awaited: the band follows.
    connect(slider, &CompactSlider::valueChanged, this, [this, key](double value) {
      fireAndForget(deps_.store.put(key, alignStep(value)), std::string("Writing ") + key.name + " failed");
    });
    return slider;
  };
  horizontal_ = addAlign(settingKey::key_stroke_horizontal_align, QStringLiteral("X Align"), true);
  vertical_ = addAlign(settingKey::key_stroke_vertical_align, QStringLiteral("Y Align"), false);
  return position;
}

// Choose Template: one tile per template, in catalogue order.
SettingTile* KeystrokePage::buildTemplateTile() {
  auto* choose = new SettingTile("view_carousel", QStringLiteral("Choose Template"));
  templates_ = new HorizontalList;
  templates_->setAccessibleName(QStringLiteral("Templates"));
  std::vector<QWidget*> tiles;
  for (const KeyThemeTemplate& t : keystrokeTemplates()) {
    auto* tile = new TemplateTile(QString::fromStdString(t.name));
    connect(tile, &TemplateTile::clicked, this,
            [this, chosen = &t] { fireAndForget(chooseTemplate(chosen), "Writing the template failed"); });
    templateTiles_.push_back(tile);
    tiles.push_back(tile);
  }
  templates_->setItems(tiles);
  templates_->setInitialIndex(templateIndex(templateInForce(deps_.cacheState.value())));
  choose->addRow(templates_, false, false);  // no divider under the title
  return choose;
}

// Themes: the schemes of the template in force, then "Advanced" with every colour.
SettingTile* KeystrokePage::buildThemesTile() {
  auto* themes = new SettingTile("palette", QStringLiteral("Themes"));
  schemes_ = new WrapRow(6);
  schemes_->setObjectName(QStringLiteral("schemes"));
  schemes_->setAccessibleName(QStringLiteral("Colour schemes"));
  themes->addRow(schemes_, false);
  auto* advancedBox = new QWidget;
  auto* advancedLayout = new QVBoxLayout(advancedBox);
  advancedLayout->setContentsMargins(0, 0, 0, 0);
  advancedLayout->setSpacing(8);
  auto* header = new ExpandHeader(QStringLiteral("Advanced"));
  connect(header, &QAbstractButton::clicked, this, [this] { setAdvancedOpen(!advancedOpen_); });
  header->setOpen(false);
  advancedHeader_ = header;
  advancedLayout->addWidget(header);
  advancedPanel_ = new QWidget;
  advancedPanel_->setObjectName(QStringLiteral("advancedPanel"));
  auto* panelLayout = new QVBoxLayout(advancedPanel_);
  panelLayout->setContentsMargins(0, 0, 0, 4);
  panelLayout->setSpacing(6);
  advancedPanel_->hide();
  advancedLayout->addWidget(advancedPanel_);
  themes->addRow(advancedBox, false);
  return themes;
}

KeystrokePage::~KeystrokePage() {
  if (refreshTimer_) refreshTimer_->cancel();
}

void KeystrokePage::scheduleRefresh() {
  refreshTimer_ = deps_.timers.singleShot(refreshInterval, [this] {
    enumerateDisplays();
    scheduleRefresh();
  });
}

void KeystrokePage::enumerateDisplays() {
  std::vector<DisplayRecord> displays = deps_.displays.getAllDisplays();
  const bool sameEntries = static_cast<int>(displays.size()) == displayChoice_->count();
  preview_->setDisplays(std::move(displays));
  if (!sameEntries) {
    displayChoice_->clear();
    for (std::size_t i = 0; i < preview_->displays().size(); ++i)
      displayChoice_->addItem(QStringLiteral("Display %1").arg(i + 1), static_cast<int>(i + 1));
  }
  refresh();
}

void KeystrokePage::refresh() {
  const CacheState& s = deps_.cacheState.value();
  shown_->setChecked(s.show_keystrokes);
  filter_->setCurrentIndex(keystrokeFilterOf(s) == KeystrokeFilter::shortcuts ? 1 : 0);
  clicks_->setChecked(s.show_mouse_clicks);

  // The drop-down: absent with a single display; no selection for a number that names none.
  displayChoice_->setVisible(displayChoice_->count() > 1);
  displayChoice_->setCurrentIndex(displayChoice_->findData(s.key_stroke_display_number));

  horizontal_->setValue(s.key_stroke_horizontal_align);
  vertical_->setValue(s.key_stroke_vertical_align);

  const KeyThemeTemplate& current = templateInForce(s);
  for (std::size_t i = 0; i < templateTiles_.size(); ++i) {
    const KeyThemeTemplate& t = keystrokeTemplates()[i];
    const bool isCurrent = &t == &current;
    // The template in force previews the scheme in force, custom colours included.
    templateTiles_[i]->setLook(isCurrent ? s.keystroke_theme_scheme_name : t.defaultScheme(), isCurrent);
  }
  templates_->setInitialIndex(templateIndex(current));
  refreshThemes(current);

  const KeyThemeScheme& scheme = s.keystroke_theme_scheme_name;
  if (modifierGroup_) modifierGroup_->setVisible(scheme.modifierKey.has_value());
  for (DecorationTile* tile : colourTiles()) {
    for (const ColourRow& row : colourRows)
      if (rowName(row) == tile->objectName()) tile->setColor(QColor::fromRgba(row.shown(scheme)));
  }
}

void KeystrokePage::refreshThemes(const KeyThemeTemplate& current) {
  if (schemesOf_ != current.name) {
    schemesOf_ = current.name;
    schemes_->clear();
    for (const KeyThemeScheme& scheme : current.schemes) {
      auto* swatch = new SchemeSwatch(scheme);
      connect(swatch, &SchemeSwatch::clicked, this,
              [this, scheme] { fireAndForget(chooseScheme(scheme), "Writing the colour scheme failed"); });
      schemes_->addWidget(swatch);
    }
  }
  const std::string& inForce = deps_.cacheState.value().keystroke_theme_scheme_name.id;
  for (QWidget* w : schemes_->widgets())
    if (auto* swatch = qobject_cast<SchemeSwatch*>(w)) swatch->setSelected(swatch->scheme().id == inForce);
}

QList<DecorationTile*> KeystrokePage::colourTiles() const { return advancedPanel_->findChildren<DecorationTile*>(); }

void KeystrokePage::setAdvancedOpen(bool open) {
  if (open == advancedOpen_) return;
  advancedOpen_ = open;
  static_cast<ExpandHeader*>(advancedHeader_)->setOpen(open);
  if (open) {
    buildAdvanced();
    advancedPanel_->show();
    refresh();
  } else {
    // The tiles go, and with them an open picker popup and the focus of a field.
    advancedPanel_->hide();
    for (QWidget* child : advancedPanel_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    modifierGroup_ = nullptr;
  }
}

void KeystrokePage::buildAdvanced() {
  auto* layout = static_cast<QVBoxLayout*>(advancedPanel_->layout());
  QWidget* groupBox = nullptr;
  QString group;
  for (const ColourRow& row : colourRows) {
    if (group != QLatin1String(row.group)) {
      group = QString::fromLatin1(row.group);
      groupBox = new QWidget;
      groupBox->setObjectName(group);
      auto* groupLayout = new QVBoxLayout(groupBox);
      groupLayout->setContentsMargins(0, 6, 0, 0);
      groupLayout->setSpacing(6);
      groupLayout->addWidget(makeLabel(group, 14, QFont::DemiBold));
      groupLayout->addWidget(new Divider);
      layout->addWidget(groupBox);
      if (group == QLatin1String("Modifier keys")) modifierGroup_ = groupBox;
    }
    const KeyThemeScheme& scheme = deps_.cacheState.value().keystroke_theme_scheme_name;
    auto* tile = new DecorationTile(QString::fromLatin1(row.title), true, QColor::fromRgba(row.shown(scheme)));
    tile->setObjectName(rowName(row));
    tile->setAccessibleTitle(rowName(row));
    const auto change = row.change;
    connect(tile, &DecorationTile::colorPicked, this, [this, change](QColor colour) {
      KeyThemeScheme::Changes changes;
      changes.*change = colour.rgba();
      const KeyThemeScheme edited = deps_.cacheState.value().keystroke_theme_scheme_name.copyWith(changes);
      fireAndForget(deps_.store.put(settingKey::keystroke_theme_scheme_name, edited),
                    "Writing the colour scheme failed");
    });
    groupBox->layout()->addWidget(tile);
  }
}

QCoro::Task<> KeystrokePage::writeShown(bool on) {
  QPointer<KeystrokePage> self(this);
  co_await deps_.store.put(settingKey::show_keystrokes, on);
  if (self) refresh();
}

QCoro::Task<> KeystrokePage::chooseTemplate(const KeyThemeTemplate* chosen) {
  // The name first, awaited, then its default scheme: choosing a template drops custom colours.
  SettingsAccess& store = deps_.store;
  co_await store.put(settingKey::keystroke_theme_name, chosen->name);
  co_await store.put(settingKey::keystroke_theme_scheme_name, chosen->defaultScheme());
}

QCoro::Task<> KeystrokePage::chooseScheme(KeyThemeScheme scheme) {
  SettingsAccess& store = deps_.store;
  co_await store.put(settingKey::keystroke_theme_scheme_name, scheme);
  store.update();
}
