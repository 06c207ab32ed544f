#include "settings/widgets/decoration_tile.h"

#include "settings/widgets/color_picker.h"
#include "settings/widgets/setting_tile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace {
constexpr qreal swatchRadius = 4;
constexpr qreal fieldRadius = 4;
constexpr int rowHeight = 32;
constexpr int popupPadding = 10;
}  // namespace

std::optional<QColor> parseHexColor(const QString& text) {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("#?([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})")));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  QString digits = match.captured(1).toUpper();
  if (digits.size() == 3) digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  bool ok = false;
  const uint argb = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  return QColor::fromRgba(argb);
}

QString hexColorText(const QColor& colour) {
  return QStringLiteral("%1").arg(colour.rgba() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

// --- ColorSwatch ------------------------------------------------------------------------------

ColorSwatch::ColorSwatch(QWidget* parent) : Control(parent) {
  setObjectName(QStringLiteral("colorSwatch"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void ColorSwatch::setColor(const QColor& colour) {
  if (colour.rgba() == colour_.rgba() && colour_.isValid()) return;
  colour_ = QColor::fromRgba(colour.rgba());
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, swatchRadius, swatchRadius);
  if (colour_.alpha() < 255) {
    p.save();
    p.setClipPath(shape);
    paintCheckerboard(p, box);
    p.restore();
  }
  p.fillPath(shape, colour_);
  p.setPen(QPen(theme().borderColor, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  paintFocusRing(p, QRectF(rect()), swatchRadius + 1);
}

// --- HexField ---------------------------------------------------------------------------------

HexField::HexField(QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("hexField"));
  setFrame(false);
  QFont font = windowFont(14);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
  setFont(font);
  setTextMargins(4, 0, 4, 0);
  setFixedHeight(28);
  // No fill of its own: the field lies on its tile, and only a focus border marks it.
  QPalette own;
  own.setColor(QPalette::Base, Qt::transparent);
  setPalette(own);
}

void HexField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) selectAll();
}

void HexField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (parentWidget()) parentWidget()->update();
}

void HexField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (parentWidget()) parentWidget()->update();
  // The window losing the activation, or a menu, takes the focus only for a while: it comes back.
  // A field that is being hidden or removed is not left by the user either.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible()) return;
  emit focusLost();
}

// --- ColorPickerPopup -------------------------------------------------------------------------

ColorPickerPopup::ColorPickerPopup(QWidget* anchor, QColor initial, QPoint position)
    : QWidget(anchor->window()), anchor_(anchor) {
  setObjectName(QStringLiteral("colorPickerPopup"));
  setAccessibleName(QStringLiteral("Colour picker"));
  picker_ = new ColorPicker(initial, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(popupPadding, popupPadding, popupPadding, popupPadding);
  layout->addWidget(picker_);
  setGeometry(QRect(position, QSize(side, side)));
  qApp->installEventFilter(this);
  raise();
  show();
  picker_->plane()->setFocus(Qt::PopupFocusReason);
}

ColorPickerPopup::~ColorPickerPopup() { qApp->removeEventFilter(this); }

void ColorPickerPopup::close() {
  if (closing_) return;
  closing_ = true;
  qApp->removeEventFilter(this);
  const bool hadFocus = isAncestorOf(QApplication::focusWidget());
  hide();
  if (hadFocus && anchor_) anchor_->setFocus(Qt::OtherFocusReason);
  emit closed();
  deleteLater();
}

void ColorPickerPopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return close();
  QWidget::keyPressEvent(event);
}

bool ColorPickerPopup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && !closing_) {
    auto* target = qobject_cast<QWidget*>(watched);
    const bool inside = target && (target == this || isAncestorOf(target));
    const bool onAnchor = target && anchor_ && (target == anchor_ || anchor_->isAncestorOf(target));
    // A press on another widget closes the popup and still does what it does there.
    if (target && !inside && !onAnchor) close();
  }
  return false;
}

void ColorPickerPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  p.setPen(QPen(t.borderColor, 0.5));
  p.setBrush(t.surfaceColor);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
}

// --- DecorationTile ---------------------------------------------------------------------------

DecorationTile::DecorationTile(QString title, bool showTitle, QColor colour, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), given_(QColor::fromRgba(colour.rgba())), current_(given_) {
  setObjectName(QStringLiteral("decorationTile"));
  setAccessibleName(title_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (showTitle) {
    titleLabel_ = makeLabel(title_, 14);
    titleLabel_->setFixedWidth(titleWidth);
    layout->addWidget(titleLabel_);
    layout->addSpacing(gap);
  }
  swatch_ = new ColorSwatch;
  layout->addWidget(swatch_, 0, Qt::AlignVCenter);
  layout->addSpacing(gap);
  field_ = new HexField;
  layout->addWidget(field_, 1, Qt::AlignVCenter);
  setFixedHeight(rowHeight);
  setAccessibleTitle(title_);
  showCurrent();

  connect(swatch_, &ColorSwatch::clicked, this, &DecorationTile::togglePopup);
  connect(field_, &QLineEdit::returnPressed, this, &DecorationTile::submit);
  connect(field_, &HexField::focusLost, this, &DecorationTile::leaveField);
}

DecorationTile::~DecorationTile() {
  // The popup lives on the window, not on the tile: it goes with the tile all the same.
  delete popup_.data();
}

void DecorationTile::setAccessibleTitle(const QString& name) {
  const QString base = name.isEmpty() ? QStringLiteral("Colour") : name;
  swatch_->setAccessibleName(base + QStringLiteral(" colour"));
  swatch_->setAccessibleDescription(QStringLiteral("Opens the colour picker"));
  field_->setAccessibleName(base + QStringLiteral(" hex code"));
}

void DecorationTile::setColor(const QColor& colour) {
  if (colour.rgba() == given_.rgba()) return;
  given_ = QColor::fromRgba(colour.rgba());
  current_ = given_;
  showCurrent();
}

void DecorationTile::showCurrent() {
  field_->setText(hexColorText(current_));
  swatch_->setColor(current_);
}

void DecorationTile::submit() {
  if (const auto parsed = parseHexColor(field_->text())) current_ = *parsed;
  showCurrent();
  emit colorPicked(current_);
}

void DecorationTile::leaveField() {
  if (field_->text().trimmed().isEmpty()) {
    current_ = given_;
    showCurrent();
  }
  emit colorPicked(current_);
}

QPoint DecorationTile::popupPosition(QPoint swatchTopLeft, QSize swatchSize, QSize window) {
  int x = swatchTopLeft.x();
  int y = swatchTopLeft.y();
  if (window.width() - x < swatchSize.width() + 10) x -= swatchSize.width();
  if (y + ColorPickerPopup::side > window.height()) y = window.height() - ColorPickerPopup::side;
  x -= 35;
  return {x, y};
}

void DecorationTile::togglePopup() {
  if (popup_) {
    popup_->close();
    return;
  }
  QWidget* top = window();
  const QPoint at = popupPosition(swatch_->mapTo(top, QPoint(0, 0)), swatch_->size(), top->size());
  popup_ = new ColorPickerPopup(swatch_, current_, at);
  connect(popup_->picker(), &ColorPicker::colorChanged, this, [this](QColor colour) {
    emit colorPicked(colour);
    if (popup_) popup_->update();
  });
}

void DecorationTile::paintEvent(QPaintEvent*) {
  if (!field_->hasFocus()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(accentColor, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(field_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), fieldRadius, fieldRadius);
}
