#include "settings/widgets/theme_tiles.h"

#include "settings/widgets/keycap_preview.h"
#include "settings/widgets/setting_tile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal tileRadius = 12;
}  // namespace

// --- TemplateTile -----------------------------------------------------------------------------

TemplateTile::TemplateTile(const QString& name, QWidget* parent) : Control(parent), name_(name) {
  setObjectName(QStringLiteral("template ") + name_);
  setAccessibleName(name_);
  setAccessibleDescription(QStringLiteral("Keycap template"));
  setCheckable(true);
  setAutoExclusive(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(tileSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 8);
  layout->setSpacing(6);
  preview_ = new KeycapPreview;
  layout->addWidget(preview_, 1);
  label_ = makeLabel(name_, 14, QFont::Medium);
  label_->setAlignment(Qt::AlignCenter);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(label_);
  connect(this, &QAbstractButton::toggled, this, [this](bool current) {
    QPalette palette;
    if (current) palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);  // white on the accent, else the window's text colour
  });
}

void TemplateTile::setLook(const KeyThemeScheme& scheme, bool current) {
  preview_->setLook(name_, scheme);
  setSelected(current);
}

void TemplateTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  QColor fill = isChecked() ? accentColor : t.borderColor;
  if (!isChecked() && isHovered()) fill = t.isDark() ? fill.lighter(130) : fill.darker(106);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), tileRadius, tileRadius);
  paintFocusRing(p, QRectF(rect()), tileRadius, isChecked());
}

// --- SchemeSwatch -----------------------------------------------------------------------------

SchemeSwatch::SchemeSwatch(KeyThemeScheme scheme, QWidget* parent) : Control(parent), scheme_(std::move(scheme)) {
  setObjectName(QStringLiteral("scheme ") + QString::fromStdString(scheme_.id));
  setAccessibleName(QStringLiteral("Colour scheme ") + QString::fromStdString(scheme_.id));
  setCheckable(true);
  setAutoExclusive(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void SchemeSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF box = swatchRect();
  const Argb key = scheme_.key.value_or(0);
  const Argb quarters[4] = {scheme_.modifierKey.value_or(key), key, scheme_.window, scheme_.textColor};
  QPainterPath shape;
  shape.addRoundedRect(box, 5, 5);
  p.save();
  p.setClipPath(shape);
  for (int i = 0; i < 4; ++i)
    p.fillRect(QRectF(box.left() + (i % 2) * square, box.top() + (i / 2) * square, square, square),
               toQColor(quarters[i]));
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(t.borderColor, 1));
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  if (isChecked()) {
    p.setPen(QPen(accentColor, ringWidth));
    const qreal out = ringGap + ringWidth / 2.0;
    p.drawRoundedRect(box.adjusted(-out, -out, out, out), 8, 8);
  }
  // The focus ring sits in the gap, in the text colour, so that it never reads as the selection.
  if (focusRingVisible()) {
    p.setPen(QPen(t.primaryTextColor, 1.5));
    const qreal out = ringGap / 2.0;
    p.drawRoundedRect(box.adjusted(-out, -out, out, out), 6.5, 6.5);
  }
}

// --- WrapRow ----------------------------------------------------------------------------------

WrapRow::WrapRow(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget* widget) {
  widget->setParent(this);
  widgets_.append(widget);
  widget->show();
  updateGeometry();
  place(width(), true);
}

void WrapRow::clear() {
  for (QWidget* w : widgets_) {
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();  // it may be the one whose press led here
  }
  widgets_.clear();
  updateGeometry();
}

int WrapRow::place(int width, bool apply) const {
  int x = 0, y = 0, line = 0;
  for (QWidget* w : widgets_) {
    const QSize size = w->sizeHint();
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += line + spacing_;
      line = 0;
    }
    if (apply) w->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + spacing_;
    line = std::max(line, size.height());
  }
  return y + line;
}

int WrapRow::heightForWidth(int width) const { return place(width, false); }

QSize WrapRow::sizeHint() const { return {200, place(std::max(width(), 200), false)}; }

void WrapRow::resizeEvent(QResizeEvent*) { place(width(), true); }
