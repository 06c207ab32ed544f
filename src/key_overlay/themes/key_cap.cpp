#include "key_overlay/themes/key_cap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "fonts/app_fonts.h"
#include "key_overlay/themes/default.h"
#include "key_overlay/themes/grkey.h"
#include "key_overlay/themes/info.h"
#include "key_overlay/themes/laptop.h"
#include "key_overlay/themes/magic_board.h"
#include "key_overlay/themes/rounded.h"
#include "key_overlay/themes/shadow.h"

const QEasingCurve& emphasizedCurve() {
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.05, 0), QPointF(0.133333, 0.06), QPointF(0.166666, 0.4));
    c.addCubicBezierSegment(QPointF(0.208333, 0.82), QPointF(0.25, 1), QPointF(1, 1));
    return c;
  }();
  return curve;
}

double KeyPressAnimation::value(Clock::time_point now) const {
  if (!start_) return 1.0;
  const double elapsed = std::chrono::duration<double, std::milli>(now - *start_).count();
  // A wall clock set back while the keycap grows ends its animation rather than holding it small.
  if (elapsed < 0) return 1.0;
  const double t = std::min(elapsed / static_cast<double>(duration.count()), 1.0);
  return lowerBound + (1.0 - lowerBound) * t;
}

double KeyPressAnimation::scale(Clock::time_point now) const {
  const double v = value(now);
  return v >= 1.0 ? 1.0 : emphasizedCurve().valueForProgress(v);
}

bool KeyPressAnimation::running(Clock::time_point now) const {
  return start_ && now >= *start_ && now - *start_ < duration;
}

QPainterPath roundedRectPath(const QRectF& r, qreal top, qreal bottom) {
  // Radii that do not fit are scaled down together, as a rounded rectangle's are.
  const qreal k = std::min({1.0, r.width() / (2 * std::max(top, bottom) + 1e-9), r.height() / (top + bottom + 1e-9)});
  top *= k;
  bottom *= k;
  QPainterPath p;
  p.moveTo(r.left() + top, r.top());
  p.lineTo(r.right() - top, r.top());
  p.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
  p.lineTo(r.right(), r.bottom() - bottom);
  p.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
  p.lineTo(r.left() + bottom, r.bottom());
  p.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
  p.lineTo(r.left(), r.top() + top);
  p.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
  p.closeSubpath();
  return p;
}

void fillIfPresent(QPainter& painter, const QPainterPath& path, const OptionalArgb& colour) {
  if (colour) painter.fillPath(path, toQColor(*colour));
}

KeyCapTheme::KeyCapTheme(Key key, KeyThemeScheme theme, std::optional<QString> identity)
    : key_(key), theme_(std::move(theme)), identity_(std::move(identity)) {}

void KeyCapTheme::buildFace() {
  face_ = makeKeyFace(key_, textColour(), modifierTextColour(), faceOptions());
  cache_ = QImage();
}

void KeyCapTheme::setTheme(KeyThemeScheme theme) {
  if (theme == theme_) return;
  theme_ = std::move(theme);
  buildFace();
}

OptionalArgb KeyCapTheme::keyColour() const {
  return isModifier() && theme_.modifierKey ? theme_.modifierKey : theme_.key;
}

OptionalArgb KeyCapTheme::shadowColour() const {
  return isModifier() && theme_.modifierShadow ? theme_.modifierShadow : theme_.shadow;
}

QRectF KeyCapTheme::paintBounds(QPointF origin) const {
  return QRectF(origin, QSizeF(width(), height)).adjusted(-2, -2, 2, 6);
}

namespace {

// The count badge: a pill beside the keycap, centred on its key top, in the keycap's own colours.
constexpr qreal badgeGap = 6;
constexpr qreal badgeHeight = 26;
constexpr qreal badgeTop = 15;
constexpr qreal badgePadding = 8;
constexpr qreal badgeBorder = 1.5;

const QFont& badgeFont() {
  static const QFont font = app_fonts::inter(15, 600);
  return font;
}

QString badgeText(int count) { return QStringLiteral("\u00D7%1").arg(count); }

}  // namespace

QRectF KeyCapTheme::badgeRect(QPointF origin) const {
  if (repeat_ < 2) return {};
  const qreal textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(badgeText(repeat_));
  const qreal width = std::max(badgeHeight, std::ceil(textWidth) + 2 * badgePadding);
  return QRectF(origin.x() + this->width() + badgeGap, origin.y() + badgeTop, width, badgeHeight);
}

qreal KeyCapTheme::slotWidth() const {
  const QRectF badge = badgeRect(QPointF(0, 0));
  return badge.isEmpty() ? width() : badge.right();
}

void KeyCapTheme::paintBadge(QPainter& painter, QPointF origin) const {
  const QRectF badge = badgeRect(origin);
  if (badge.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A small keycap of its own: the key colour with a rim of the shadow colour (the text colour for a
  // scheme without one), and the count in the text colour.
  const qreal radius = badge.height() / 2;
  const QColor rim = toQColor(shadowColour().value_or(theme_.textColor));
  painter.setPen(Qt::NoPen);
  painter.setBrush(rim);
  painter.drawRoundedRect(badge, radius, radius);
  const QRectF inner = badge.adjusted(badgeBorder, badgeBorder, -badgeBorder, -badgeBorder);
  painter.setBrush(toQColor(keyColour().value_or(theme_.window)));
  painter.drawRoundedRect(inner, radius - badgeBorder, radius - badgeBorder);
  painter.setFont(badgeFont());
  painter.setPen(isModifier() ? modifierTextColour() : textColour());
  painter.drawText(inner, Qt::AlignCenter, badgeText(repeat_));
  painter.restore();
}

void KeyCapTheme::paintDirect(QPainter& painter, const QRectF& box) const {
  paintFrame(painter, box);
  if (face_) {
    painter.save();
    if (isModifier() && modifierFaceOffset() != 0) painter.translate(0, modifierFaceOffset());
    face_->paint(painter, faceBox(box));
    painter.restore();
  }
}

namespace {

// Keycap images drawn lately, shared by all keycaps (painting happens on the GUI thread only): a key
// typed again is copied from here rather than drawn and its label shaped again. The most recently
// used come first.
struct DrawnKeycap {
  QString templateName;
  Key key;
  KeyThemeScheme theme;
  qreal dpr;
  QPointF fraction;
  QImage image;
};
constexpr std::size_t drawnKeycapCount = 40;

std::vector<DrawnKeycap>& drawnKeycaps() {
  static std::vector<DrawnKeycap> images;
  return images;
}

}  // namespace

const QImage& KeyCapTheme::cachedImage(qreal dpr, QPointF fraction) const {
  if (!cache_.isNull() && cacheDpr_ == dpr && cacheFraction_ == fraction) return cache_;
  cacheDpr_ = dpr;
  cacheFraction_ = fraction;
  const QString name = templateName();
  auto& drawn = drawnKeycaps();
  const auto same = [&](const DrawnKeycap& d) {
    return d.key == key_ && d.dpr == dpr && d.fraction == fraction && d.templateName == name && d.theme == theme_;
  };
  if (auto it = std::find_if(drawn.begin(), drawn.end(), same); it != drawn.end()) {
    std::rotate(drawn.begin(), it, it + 1);
    cache_ = drawn.front().image;
    return cache_;
  }
  const QRectF bounds = paintBounds(QPointF(0, 0));
  cache_ = QImage((bounds.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  cache_.setDevicePixelRatio(dpr);
  cache_.fill(Qt::transparent);
  {
    QPainter p(&cache_);
    p.translate(-bounds.topLeft() + fraction / dpr);
    paintDirect(p, QRectF(0, 0, width(), height));
  }
  if (drawn.size() == drawnKeycapCount) drawn.pop_back();
  drawn.insert(drawn.begin(), DrawnKeycap{name, key_, theme_, dpr, fraction, cache_});
  return cache_;
}

void KeyCapTheme::paint(QPainter& painter, QPointF origin, qreal scale) const {
  const QRectF box(origin, QSizeF(width(), height));
  const QRectF bounds = paintBounds(QPointF(0, 0));
  // Where the image's corner lands at full size: the image is drawn aligned to those device pixels,
  // and while it grows it is the same image, scaled.
  const QPointF device = painter.deviceTransform().map(origin + bounds.topLeft());
  painter.save();
  if (scale != 1.0) {
    const QPointF pivot(box.center().x(), box.bottom());
    painter.translate(pivot);
    painter.scale(scale, scale);
    painter.translate(-pivot);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  }
  if (painter.transform().type() > QTransform::TxScale || !painter.device()) {
    paintDirect(painter, box);
    painter.restore();
    paintBadge(painter, origin);
    return;
  }
  // Drawn once into an image; later paints only copy it, scaled while the press animation runs.
  const qreal dpr = painter.device()->devicePixelRatioF();
  const QPointF fraction(device.x() - std::floor(device.x()), device.y() - std::floor(device.y()));
  // The image's edges are its transparent margin, so a scaled one needs no antialiased edge; an
  // antialiased edge cuts each row into several spans, and a fill of that many spans is handed to
  // worker threads, which costs more to wake than the fill itself.
  if (scale != 1.0) painter.setRenderHint(QPainter::Antialiasing, false);
  painter.drawImage(origin + bounds.topLeft() - fraction / dpr, cachedImage(dpr, fraction));
  painter.restore();
  // The badge stays still while the keycap grows: the count changing is the news.
  paintBadge(painter, origin);
}

std::unique_ptr<KeyCapTheme> getThemeWidget(const QString& name, Key key, const KeyThemeScheme& scheme,
                                            std::optional<QString> identity) {
  const KeyThemeTemplate& found = keystrokeTemplateOrDefault(name.toStdString());
  std::unique_ptr<KeyCapTheme> keycap;
  switch (found.look) {
    case KeycapLook::standard:
      keycap = std::make_unique<DefaultKeyCapTheme>(key, scheme, std::move(identity));
      break;
    case KeycapLook::laptop:
      keycap = std::make_unique<LaptopKeyCapTheme>(key, scheme, std::move(identity));
      break;
    case KeycapLook::magicBoard:
      keycap = std::make_unique<MagicKeyCapTheme>(key, scheme, std::move(identity));
      break;
    case KeycapLook::grKey:
      keycap = std::make_unique<GrKeyCapTheme>(key, scheme, std::move(identity));
      break;
    case KeycapLook::shadow:
      keycap = std::make_unique<ShadowKeyCapTheme>(key, scheme, std::move(identity));
      break;
    case KeycapLook::rounded:
      keycap = std::make_unique<RoundedKeyCapTheme>(key, scheme, std::move(identity));
      break;
    case KeycapLook::info:
      keycap = std::make_unique<InfoKeyCapTheme>(key, scheme, std::move(identity));
      break;
  }
  keycap->templateName_ = QString::fromStdString(found.name);
  return keycap;
}

QString keycapIdentity(Key key, const QString& time) {
  if (!key.isCharacter() && !keyLabel(key.code)) return QStringLiteral("Unknown Key") + time + time;
  return keyChar(key) + time;
}
