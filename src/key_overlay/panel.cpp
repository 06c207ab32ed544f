#include "key_overlay/panel.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/modifier_keys.h"
#include "fonts/app_fonts.h"
#include "state/key_filter.h"

namespace {

constexpr qreal panelRadius = 12;
constexpr qreal panelHeight = 80;
constexpr qreal insetLeft = 8, insetTop = 8;

}  // namespace

std::vector<KeyMap::Entry> shownKeys(const KeyMap& keys) {
  std::vector<KeyMap::Entry> modifiers;
  const KeyMap::Entry* latest = nullptr;
  for (const auto& entry : keys.entries()) {
    if (isModifierKey(entry.first))
      modifiers.push_back(entry);
    else if (!latest || entry.second > latest->second)
      latest = &entry;
  }
  std::stable_sort(modifiers.begin(), modifiers.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  if (latest) modifiers.push_back(*latest);
  return modifiers;
}

QSizeF stillPanelSize(const std::vector<std::unique_ptr<KeyCapTheme>>& keycaps) {
  qreal width = insetLeft;
  for (const auto& k : keycaps) width += k->slotWidth() + KeyCapTheme::spacing;
  return {width, panelHeight};
}

void paintStillPanel(QPainter& painter, QPointF origin, Argb window,
                     const std::vector<std::unique_ptr<KeyCapTheme>>& keycaps) {
  const QRectF panel(origin, stillPanelSize(keycaps));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath background;
  background.addRoundedRect(panel, panelRadius, panelRadius);
  painter.fillPath(background, toQColor(window));
  painter.setClipRect(panel, Qt::IntersectClip);
  qreal x = panel.left() + insetLeft;
  for (const auto& k : keycaps) {
    k->paint(painter, QPointF(x, panel.top() + insetTop));
    x += k->slotWidth() + KeyCapTheme::spacing;
  }
  painter.restore();
}

void prepareKeycapDrawing(const CacheState& settings) {
  std::vector<std::unique_ptr<KeyCapTheme>> keycaps;
  keycaps.push_back(getThemeWidget(QString::fromStdString(settings.keystroke_theme_name), KeyCode::KeyA,
                                   settings.keystroke_theme_scheme_name));
  QImage scratch(stillPanelSize(keycaps).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  scratch.fill(Qt::transparent);
  QPainter painter(&scratch);
  paintStillPanel(painter, QPointF(0, 0), settings.keystroke_theme_scheme_name.window, keycaps);
}

KeyOverlayApp::KeyOverlayApp(Observable<CacheState>& cacheState, Observable<KeyMap>& keySignal,
                             Observable<bool>& hoverSignal, TimerSource& timers, QWidget* parent)
    : QWidget(parent), cacheState_(cacheState), keySignal_(keySignal), hoverSignal_(hoverSignal), timers_(timers) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
  app_fonts::ensureLoaded();
  cacheState_.watch(this, [this] { rebuild(); });
  keySignal_.watch(this, [this] { rebuild(); });
  hoverSignal_.watch(this, [this] { rebuild(); });
  rebuild();
}

void KeyOverlayApp::watchPrivacyLock(Observable<std::optional<std::string>>& lockSignal) {
  lockSignal_ = &lockSignal;
  lockSignal.watch(this, [this] { rebuild(); });
  rebuild();
}

KeyOverlayApp::~KeyOverlayApp() {
  if (frame_) frame_->cancel();
}

QRectF KeyOverlayApp::keycapRect(std::size_t index) const {
  if (index >= keycaps_.size()) return {};
  return QRectF(panel_.left() + keycapX_[index], panel_.top() + insetTop, keycaps_[index]->width(),
                KeyCapTheme::height);
}

qreal KeyOverlayApp::drawnScale(const KeyCapTheme& keycap, KeyPressAnimation::Clock::time_point now) const {
  const qreal scale = keycap.animation().scale(now);
  // The keycap grows about its bottom centre: its top moves by the most, or its sides on a wide key.
  const qreal reach = std::max(KeyCapTheme::height, keycap.width() / 2) * devicePixelRatioF();
  return (1.0 - scale) * reach < snapPixels ? 1.0 : scale;
}

bool KeyOverlayApp::growing(const KeyCapTheme& keycap, KeyPressAnimation::Clock::time_point now) const {
  return keycap.animation().running(now) && drawnScale(keycap, now) < 1.0;
}

bool KeyOverlayApp::animating() const {
  const auto now = timers_.now();
  return std::any_of(keycaps_.begin(), keycaps_.end(), [&](const auto& k) { return growing(*k, now); });
}

void KeyOverlayApp::rebuild() {
  const CacheState& settings = cacheState_.value();
  std::vector<KeyMap::Entry> shown;
  if (settings.show_keystrokes) {
    if (lockSignal_ && lockSignal_->value())
      shown = {{privacyLockKey, *lockSignal_->value()}};
    else
      shown = shownKeys(bandKeys(keySignal_.value(), keystrokeFilterOf(settings)));
  }
  const QString name = QString::fromStdString(settings.keystroke_theme_name);
  const KeyThemeScheme& scheme = settings.keystroke_theme_scheme_name;

  // Where each kept keycap was, to repaint only what moved or changed.
  const QRectF oldPanel = panel_;
  std::vector<std::pair<const KeyCapTheme*, QRectF>> before;
  for (std::size_t i = 0; i < keycaps_.size(); ++i)
    before.emplace_back(keycaps_[i].get(), keycaps_[i]->slotBounds(keycapRect(i).topLeft()));

  const bool lookChanged = name != templateName_ || scheme.window != windowColour_ ||
                           hovered_ != hoverSignal_.value() ||
                           (!keycaps_.empty() && !(keycaps_.front()->theme() == scheme));

  std::vector<std::unique_ptr<KeyCapTheme>> next;
  next.reserve(shown.size());
  bool started = false;
  for (const auto& [key, time] : shown) {
    const QString identity = keycapIdentity(key, QString::fromStdString(time));
    auto it = std::find_if(keycaps_.begin(), keycaps_.end(),
                           [&](const auto& k) { return k && k->identity() == identity && k->templateName() == name; });
    if (it != keycaps_.end()) {
      (*it)->setTheme(scheme);
      next.push_back(std::move(*it));
    } else {
      next.push_back(getThemeWidget(name, key, scheme, identity));
      next.back()->setRepeatCount(keySignal_.value().pressOf(key).repeat);
      next.back()->animation().start(timers_.now());
      started = true;
    }
  }
  keycaps_ = std::move(next);
  templateName_ = name;
  windowColour_ = scheme.window;
  hovered_ = hoverSignal_.value();
  layoutPanel();

  QRegion dirty;
  if (lookChanged || panel_ != oldPanel) {
    dirty += oldPanel.toAlignedRect();
    dirty += panel_.toAlignedRect();
  } else {
    // Same panel: repaint the slots whose keycap is new or moved, and those of keycaps that left.
    for (std::size_t i = 0; i < keycaps_.size(); ++i) {
      const QRectF now = keycaps_[i]->slotBounds(keycapRect(i).topLeft());
      auto was =
          std::find_if(before.begin(), before.end(), [&](const auto& b) { return b.first == keycaps_[i].get(); });
      if (was == before.end() || was->second != now) dirty += now.toAlignedRect();
      if (was != before.end()) {
        if (was->second != now) dirty += was->second.toAlignedRect();
        was->first = nullptr;
      }
    }
    for (const auto& b : before)
      if (b.first) dirty += b.second.toAlignedRect();
  }
  invalidate(dirty & rect());
  if (started) scheduleFrame();
}

void KeyOverlayApp::layoutPanel() {
  keycapX_.clear();
  if (keycaps_.empty()) {
    panel_ = {};
    return;
  }
  qreal x = insetLeft;
  for (const auto& k : keycaps_) {
    keycapX_.push_back(x);
    x += k->slotWidth() + KeyCapTheme::spacing;
  }
  const CacheState& settings = cacheState_.value();
  const qreal w = std::min<qreal>(x, width());
  const qreal horizontal = 2 * settings.key_stroke_horizontal_align - 1;
  const qreal vertical = 2 * settings.key_stroke_vertical_align - 1;
  panel_ = QRectF((width() - w) / 2 * (1 + horizontal), (height() - panelHeight) / 2 * (1 + vertical), w, panelHeight);
}

void KeyOverlayApp::invalidate(const QRegion& region) {
  if (region.isEmpty() || presentNow(region)) return;
  // A key press reaches the screen at once rather than on the next pass of the event loop.
  if (isVisible() && updatesEnabled())
    repaint(region);
  else
    update(region);
}

void KeyOverlayApp::scheduleFrame() {
  if (frame_ && frame_->isActive()) return;
  frame_ = timers_.singleShot(frameInterval, [this] { onFrame(); });
}

void KeyOverlayApp::onFrame() {
  frame_.reset();
  const auto now = timers_.now();
  QRegion dirty;
  bool running = false;
  for (std::size_t i = 0; i < keycaps_.size(); ++i) {
    const KeyCapTheme& keycap = *keycaps_[i];
    // Also the frame just after the end, which draws the keycap at full size.
    if (growing(keycap, now - frameInterval - std::chrono::milliseconds(2)) || growing(keycap, now))
      dirty += keycap.paintBounds(keycapRect(i).topLeft()).toAlignedRect();
    running = running || growing(keycap, now);
  }
  dirty &= panel_.toAlignedRect();
  if (!dirty.isEmpty() && !presentNow(dirty)) update(dirty);
  if (running) scheduleFrame();
}

bool KeyOverlayApp::presentNow(const QRegion& region) {
  if (!presenter_ || !isVisible() || !updatesEnabled()) return false;
  // One rectangle: the compositor repaints one damaged area.
  const QRect bounds = region.boundingRect();
  const QPoint offset = mapTo(window(), QPoint());
  return presenter_->present(bounds.translated(offset), [&](QPainter& p) {
    p.translate(offset);
    paintPanel(p, bounds);
  });
}

void KeyOverlayApp::paintPanel(QPainter& painter, const QRegion& clip) const {
  if (keycaps_.empty() || panel_.isEmpty()) return;
  const auto now = timers_.now();
  auto drawContent = [&](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    drawBackground(p);
    p.setClipRect(panel_, Qt::IntersectClip);
    for (std::size_t i = 0; i < keycaps_.size(); ++i) {
      const QRectF r = keycapRect(i);
      if (r.left() >= panel_.right()) break;
      if (!clip.intersects(keycaps_[i]->slotBounds(r.topLeft()).toAlignedRect())) continue;
      keycaps_[i]->paint(p, r.topLeft(), drawnScale(*keycaps_[i], now));
    }
  };
  painter.save();
  painter.setClipRegion(clip);
  if (hovered_) {
    // The panel fades as one layer, so overlapping parts do not show through each other.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer((panel_.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
      QPainter lp(&layer);
      lp.translate(-panel_.topLeft());
      drawContent(lp);
    }
    painter.setOpacity(0.5);
    painter.drawImage(panel_.topLeft(), layer);
  } else {
    drawContent(painter);
  }
  painter.restore();
}

void KeyOverlayApp::drawBackground(QPainter& painter) const {
  if (!painter.device() || painter.transform().type() > QTransform::TxTranslate) {
    QPainterPath background;
    background.addRoundedRect(panel_, panelRadius, panelRadius);
    painter.fillPath(background, toQColor(windowColour_));
    return;
  }
  // Drawn once into an image aligned to the device pixels it lands on, as long as the panel keeps
  // its size and colour: a key press then copies the part it repaints.
  const qreal dpr = painter.device()->devicePixelRatioF();
  const QPointF device = painter.deviceTransform().map(panel_.topLeft());
  const QPointF fraction(device.x() - std::floor(device.x()), device.y() - std::floor(device.y()));
  Background& b = background_;
  if (b.image.isNull() || b.size != panel_.size() || b.colour != windowColour_ || b.dpr != dpr ||
      b.fraction != fraction) {
    b = {QImage((panel_.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied), panel_.size(),
         windowColour_, dpr, fraction};
    b.image.setDevicePixelRatio(dpr);
    b.image.fill(Qt::transparent);
    QPainter p(&b.image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(fraction / dpr, panel_.size()), panelRadius, panelRadius);
    p.fillPath(background, toQColor(windowColour_));
  }
  painter.drawImage(panel_.topLeft() - fraction / dpr, b.image);
}

void KeyOverlayApp::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintShaped(painter, *this, event->rect(), shape_, [&](QPainter& p) { paintPanel(p, event->region()); });
}

void KeyOverlayApp::resizeEvent(QResizeEvent*) {
  layoutPanel();
  update();
}
