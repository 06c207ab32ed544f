#include "settings/keystroke.h"

#include "core/async.h"
#include "model/keystroke_theme.h"
#include "state/key_filter.h"
#include "settings/widgets/compact_slider.h"
#include "settings/widgets/decoration_tile.h"
#include "settings/widgets/divider.h"
#include "settings/widgets/drop_down.h"
#include "settings/widgets/horizontal_list.h"
#include "settings/widgets/keycap_preview.h"
#include "settings/widgets/segmented_choice.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/theme_tiles.h"
#include "settings/widgets/toggle_switch.h"
#include "theme.h"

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

namespace {

constexpr qreal pictureRadius = 6;
constexpr qreal panelPreviewWidth = 254;  // the band's panel on a picture, × the picture's scale

// The wallpapers, read once per window.
const QImage& wallpaper(const QString& path) {
  static QHash<QString, QImage> images;
  auto it = images.find(path);
  if (it == images.end()) it = images.insert(path, QImage(path));
  return *it;
}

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

// A header that opens and closes a panel: its title and an arrow pointing up while open.
class ExpandHeader : public Control {
 public:
  ExpandHeader(QString title, QWidget* parent = nullptr) : Control(parent), title_(std::move(title)) {
    setObjectName(QStringLiteral("advanced"));
    setAccessibleName(title_);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setOpen(bool open) {
    open_ = open;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
  }
  void addAccessibleState(QAccessible::State& state) const override {
    state.expandable = true;
    state.expanded = open_;
    state.collapsed = !open_;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = theme();
    p.setFont(windowFont(18, QFont::DemiBold));
    p.setPen(t.primaryTextColor);
    p.drawText(rect().adjusted(2, 0, -32, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
    paintIcon(p, QRectF(width() - 30, (height() - 24) / 2.0, 24, 24),
              open_ ? "keyboard_arrow_up" : "keyboard_arrow_down", 24, t.secondaryTextColor);
    paintFocusRing(p, QRectF(rect()), 8);
  }

 private:
  QString title_;
  bool open_ = false;
};

// A round button with one glyph and a tooltip.
class RoundIconButton : public Control {
 public:
  RoundIconButton(std::string glyph, QWidget* parent = nullptr) : Control(parent), glyph_(std::move(glyph)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = theme();
    if (isHovered()) {
      p.setPen(Qt::NoPen);
      p.setBrush(t.borderColor);
      p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintIcon(p, QRectF(rect()), glyph_, 20, t.primaryTextColor);
    paintFocusRing(p, QRectF(rect()), height() / 2.0);
  }

 private:
  std::string glyph_;
};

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

// --- Display preview geometry -------------------------------------------------------------------

QRectF desktopRect(const DisplayRecord& display) {
  const qreal f = display.scaleFactor.value_or(1.0);
  const QPointF at = display.visiblePosition.value_or(QPointF(0, 0));
  return QRectF(at.x() * f, at.y() * f, display.size.width() * f, display.size.height() * f);
}

DisplayPreviewLayout layoutDisplayPreview(const std::vector<DisplayRecord>& displays, std::optional<int> zoomed,
                                          QSizeF area) {
  DisplayPreviewLayout out;
  if (displays.empty()) return out;
  if (zoomed && *zoomed >= 0 && *zoomed < static_cast<int>(displays.size())) {
    const QRectF r = desktopRect(displays[static_cast<std::size_t>(*zoomed)]);
    if (r.width() <= 0 || r.height() <= 0) return out;
    out.scale = std::min(area.width() / r.width(), area.height() / r.height());
    const QSizeF size = r.size() * out.scale;
    out.box = QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    out.pictures.push_back(out.box);
    return out;
  }
  // The bounds start as the empty rectangle at the origin, so they always hold it.
  qreal left = 0, top = 0, right = 0, bottom = 0;
  for (const auto& d : displays) {
    const QRectF r = desktopRect(d);
    left = std::min(left, r.left());
    top = std::min(top, r.top());
    right = std::max(right, r.right());
    bottom = std::max(bottom, r.bottom());
  }
  const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
  if (bounds.width() <= 0 || bounds.height() <= 0) return out;
  out.scale = std::min(area.width() / bounds.width(), area.height() / bounds.height());
  const QSizeF size = bounds.size() * out.scale;
  out.box = QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
  for (const auto& d : displays) {
    const QRectF r = desktopRect(d);
    out.pictures.emplace_back(out.box.topLeft() + (r.topLeft() - bounds.topLeft()) * out.scale, r.size() * out.scale);
  }
  return out;
}

// --- DisplayWidget ----------------------------------------------------------------------------

DisplayWidget::DisplayWidget(Observable<CacheState>& cacheState, QString assetDirectory, int displayNumber,
                             qreal scale, std::function<void()> onTap, QWidget* parent)
    : Control(parent),
      cacheState_(cacheState),
      assetDirectory_(std::move(assetDirectory)),
      number_(displayNumber),
      scale_(scale),
      onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("Display %1").arg(number_));
  setAccessibleName(QStringLiteral("Display %1").arg(number_));
  if (onTap_) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QStringLiteral("Shows this display alone"));
    connect(this, &QAbstractButton::clicked, this, [this] {
      const auto tap = onTap_;  // the handler may rebuild the preview and delete this picture
      tap();
    });
  } else {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleRole(QAccessible::Graphic);
  }
  cacheState_.watch(this, [this] { update(); });
}

QString DisplayWidget::wallpaperPath(const QString& assetDirectory, bool dark) {
  return assetDirectory + (dark ? QStringLiteral("/assets/images/windows-11-dark.jpeg")
                                : QStringLiteral("/assets/images/windows-11-light.jpeg"));
}

QRectF DisplayWidget::panelRect() const {
  const CacheState& s = cacheState_.value();
  if (s.key_stroke_display_number != number_) return {};
  const PreviewPanel panel(QString::fromStdString(s.keystroke_theme_name), s.keystroke_theme_scheme_name);
  const QSizeF full = panel.size();
  const qreal fit = std::min(1.0, panelPreviewWidth * scale_ / full.width());
  const QSizeF size = full * fit;
  return QRectF(QPointF((width() - size.width()) * s.key_stroke_horizontal_align,
                        (height() - size.height()) * s.key_stroke_vertical_align),
                size);
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const ATheme& t = AThemeProvider::of(this);
  const QRectF box = QRectF(rect());
  QPainterPath shape;
  shape.addRoundedRect(box, pictureRadius, pictureRadius);
  p.setClipPath(shape);

  // The wallpaper covers the picture, cropped evenly on the sides that do not fit.
  const QImage& image = wallpaper(wallpaperPath(assetDirectory_, t.isDark()));
  if (image.isNull()) {
    p.fillRect(box, t.isDark() ? QColor(0x20, 0x30, 0x58) : QColor(0xB8, 0xCC, 0xEE));
  } else {
    const qreal cover = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF source = box.size() / cover;
    const QRectF crop(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2), source);
    p.drawImage(box, image, crop);
  }

  // White, with a faint shadow so that it reads on the light wallpaper too.
  p.setFont(windowFont(std::clamp<qreal>(box.height() * 0.22, 11, 40), QFont::DemiBold));
  p.setPen(QColor(0, 0, 0, 70));
  p.drawText(box.translated(0, 1), Qt::AlignCenter, QString::number(number_));
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, QString::number(number_));

  const QRectF panel = panelRect();
  if (!panel.isEmpty()) {
    const CacheState& s = cacheState_.value();
    const PreviewPanel preview(QString::fromStdString(s.keystroke_theme_name), s.keystroke_theme_scheme_name);
    preview.paint(p, panel.topLeft(), panel.width() / preview.size().width());
  }

  if (focusRingVisible()) {
    p.setClipping(false);
    p.setPen(QPen(Qt::white, 3));
    p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), pictureRadius, pictureRadius);
    p.setPen(QPen(accentColor, 1.5));
    p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), pictureRadius, pictureRadius);
  }
  if (onTap_ && isHovered()) p.fillRect(box, t.isDark() ? QColor::fromRgba(0x1FFFFFFF) : QColor::fromRgba(0x1F000000));
}

bool DisplayWidget::event(QEvent* event) {
  // Only a picture that does something on a tap shows the pointer over it.
  if (!onTap_ && event->type() == QEvent::Enter) return QAbstractButton::event(event);
  return Control::event(event);
}

// --- DisplayPreview ---------------------------------------------------------------------------

DisplayPreview::DisplayPreview(Observable<CacheState>& cacheState, QString assetDirectory, QWidget* parent)
    : QWidget(parent), cacheState_(cacheState), assetDirectory_(std::move(assetDirectory)) {
  setObjectName(QStringLiteral("displayPreview"));
  setAccessibleName(QStringLiteral("Display arrangement"));
  // 480 wide where the page has the room, narrower where it has not, always 16:9.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setMaximumWidth(previewWidth);
  back_ = new ListArrow(false, this);
  back_->setObjectName(QStringLiteral("displayBack"));
  back_->setAccessibleName(QStringLiteral("Back to all displays"));
  back_->move(6, 6);
  back_->hide();
  connect(back_, &ListArrow::clicked, this, [this] { setZoomed(std::nullopt); });
}

void DisplayPreview::setDisplays(std::vector<DisplayRecord> displays) {
  if (displays == displays_) {
    // The same list again (the refresh timer, mostly): redrawn, with the pictures kept.
    for (DisplayWidget* w : pictures_) w->update();
    return;
  }
  displays_ = std::move(displays);
  // A zoomed display that went away gives the overview back.
  if (zoomed_ && *zoomed_ >= static_cast<int>(displays_.size())) zoomed_.reset();
  rebuild();
}

void DisplayPreview::setZoomed(std::optional<int> zoomed) {
  // A picture or the back button that had the focus hands it on to what takes its place.
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = focused && isAncestorOf(focused);
  const bool ring = showsKeyboardFocus(focused);
  const std::optional<int> was = zoomed_;
  zoomed_ = zoomed;
  rebuild();
  if (!hadFocus) return;
  // Zoomed in: on to the back button; back again: to the picture that was zoomed.
  QWidget* next = back_;
  if (!zoomed_) {
    next = pictures_.isEmpty() ? nullptr : pictures_.first();
    for (DisplayWidget* picture : pictures_)
      if (was && picture->displayNumber() == *was + 1) next = picture;
  }
  if (next) next->setFocus(ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void DisplayPreview::resizeEvent(QResizeEvent*) { rebuild(); }

void DisplayPreview::rebuild() {
  for (DisplayWidget* w : pictures_) {
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();  // a tap on it may have led here
  }
  pictures_.clear();
  const QSizeF area(width() - 2 * padding, height() - 2 * padding);
  const DisplayPreviewLayout layout = layoutDisplayPreview(displays_, zoomed_, area);
  for (std::size_t i = 0; i < layout.pictures.size(); ++i) {
    const int index = zoomed_ ? *zoomed_ : static_cast<int>(i);
    std::function<void()> tap;
    if (!zoomed_) tap = [this, index] { setZoomed(index); };
    auto* picture = new DisplayWidget(cacheState_, assetDirectory_, index + 1, layout.scale, std::move(tap), this);
    picture->setGeometry(layout.pictures[i].translated(padding, padding).toRect());
    picture->show();
    pictures_.append(picture);
  }
  back_->setVisible(zoomed_.has_value());
  back_->raise();
  update();
}

void DisplayPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  p.setPen(QPen(t.borderColor, 0.5));
  p.setBrush(t.surfaceColor);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
}

// --- KeystrokePage ----------------------------------------------------------------------------

double KeystrokePage::alignStep(double value) { return std::round(std::clamp(value, 0.0, 1.0) * 10000.0) / 10000.0; }

KeystrokePage::KeystrokePage(KeystrokeDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("KeystrokePage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 24);
  layout->setSpacing(12);
  auto* heading = makeLabel(QStringLiteral("Keystroke"), 24, QFont::Bold);
  heading->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(heading);

  // Enable row.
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
    fireAndForget(deps_.store.put(settingKey::keystroke_filter, index == 1 ? keystrokeFilterShortcuts : keystrokeFilterAll),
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
  layout->addWidget(enable);

  // Monitor Placement: the preview and the display choice.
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
    fireAndForget(deps_.store.put(settingKey::key_stroke_display_number, number), "Writing key_stroke_display_number failed");
  });
  placement->addRow(placementBody, false);
  layout->addWidget(placement);

  // Position: the band's alignment on its display.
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
  layout->addWidget(position);

  // Choose Template: one tile per template, in catalogue order.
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
  layout->addWidget(choose);

  // Themes: the schemes of the template in force, then "Advanced" with every colour.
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
  layout->addWidget(themes);
  layout->addStretch(1);

  deps_.cacheState.watch(this, [this] { refresh(); });
  refresh();
  // Displays: listened to first, enumerated now, then again every second while the page lives.
  connect(&deps_.displays, &DisplayService::displaysChanged, this, &KeystrokePage::enumerateDisplays);
  enumerateDisplays();
  scheduleRefresh();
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
    for (QWidget* child : advancedPanel_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      delete child;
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
