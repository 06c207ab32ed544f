#include "settings/widgets/display_picker.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "settings/widgets/horizontal_list.h"
#include "settings/widgets/keycap_preview.h"
#include "theme.h"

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

}  // namespace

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

DisplayWidget::DisplayWidget(Observable<CacheState>& cacheState, QString assetDirectory, int displayNumber, qreal scale,
                             std::function<void()> onTap, QWidget* parent)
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
