#include "cursor_overlay/mouse_cursor_overlay.h"

#include <QEasingCurve>
#include <QImage>
#include <QPainter>

#include "model/cursor_theme.h"
#include "platform/window_shape.h"

std::optional<QColor> parseCursorColor(const std::string& text) {
  if (text.size() != 6) return std::nullopt;
  unsigned rgb = 0;
  for (char ch : text) {
    int digit;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    else
      return std::nullopt;
    rgb = rgb * 16 + unsigned(digit);
  }
  return QColor::fromRgb(0xFF000000u | rgb);
}

void paintCursorContent(QPainter& painter, const CacheState& settings, double clickScale) {
  if (!settings.show_cursor) return;
  const CursorTheme* theme = findCursorTheme(settings.cursor_theme);
  const CursorTheme fallback{"Default"};
  const QColor color = parseCursorColor(settings.cursor_color).value_or(QColor::fromRgba(fallbackCursorColor));
  const auto cursorPainter = (theme ? *theme : fallback).cursorPainter(color);

  // The opacity applies to the drawing as a whole (overlapping steps are not blended twice),
  // so the shape is drawn into a layer first.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  QImage layer(QSize(overlayContentSide, overlayContentSide) * ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    const double half = overlayContentSide / 2.0;
    p.translate(half, half);
    p.scale(clickScale * settings.cursor_size, clickScale * settings.cursor_size);
    p.translate(-overlayCanvasSide / 2, -overlayCanvasSide / 2);
    cursorPainter->paint(p, QSizeF(overlayCanvasSide, overlayCanvasSide));
  }
  painter.save();
  painter.setOpacity(settings.cursor_opacity);
  painter.drawImage(QRectF(0, 0, overlayContentSide, overlayContentSide), layer);
  painter.restore();
}

MouseCursorOverlay::MouseCursorOverlay(Observable<CacheState>& cacheState, Observable<bool>& clickSignal,
                                       QWidget* parent)
    : QWidget(parent), cacheState_(cacheState), clickSignal_(clickSignal) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(overlayContentSide, overlayContentSide);
  scale_ = targetScale();
  animation_.setDuration(clickScaleDurationMs);
  animation_.setEasingCurve(QEasingCurve::InBounce);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    scale_ = value.toDouble();
    update();
  });
  cacheState_.watch(this, [this] { update(); });
  clickSignal_.watch(this, [this] { animateToTarget(); });
}

void MouseCursorOverlay::animateToTarget() {
  animation_.stop();
  animation_.setStartValue(scale_);
  animation_.setEndValue(targetScale());
  animation_.start();
}

void MouseCursorOverlay::paintEvent(QPaintEvent*) {
  ++paintCount_;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  paintShaped(painter, *this, rect(), shape_,
              [this](QPainter& p) { paintCursorContent(p, cacheState_.value(), scale_); });
}
