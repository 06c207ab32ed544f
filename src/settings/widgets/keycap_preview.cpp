#include "settings/widgets/keycap_preview.h"

#include "key_overlay/panel.h"

#include <QPainter>

#include <algorithm>

PreviewPanel::PreviewPanel(const QString& templateName, const KeyThemeScheme& scheme)
    : templateName_(templateName), scheme_(scheme) {
  for (KeyCode key : {KeyCode::MetaLeft, KeyCode::Alt, KeyCode::KeyA})
    keycaps_.push_back(getThemeWidget(templateName_, key, scheme_));
}

QSizeF PreviewPanel::size() const { return stillPanelSize(keycaps_); }

void PreviewPanel::paint(QPainter& painter, QPointF origin, qreal scale) const {
  painter.save();
  painter.translate(origin);
  painter.scale(scale, scale);
  paintStillPanel(painter, QPointF(0, 0), scheme_.window, keycaps_);
  painter.restore();
}

KeycapPreview::KeycapPreview(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeycapPreview::setLook(const QString& templateName, const KeyThemeScheme& scheme) {
  if (panel_ && panel_->templateName() == templateName && panel_->scheme() == scheme) return;
  panel_ = std::make_unique<PreviewPanel>(templateName, scheme);
  update();
}

qreal KeycapPreview::panelScale() const {
  if (!panel_) return 1.0;
  const QSizeF full = panel_->size();
  return std::min({1.0, width() / full.width(), height() / full.height()});
}

QRectF KeycapPreview::panelRect() const {
  if (!panel_) return {};
  const QSizeF shown = panel_->size() * panelScale();
  return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void KeycapPreview::paintEvent(QPaintEvent*) {
  if (!panel_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  panel_->paint(p, panelRect().topLeft(), panelScale());
}
