#include "settings/widgets/setting_tile.h"

#include "settings/widgets/glyph_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int padX = 16;
constexpr int padY = 14;
constexpr int iconBox = 24;
constexpr int iconGap = 14;
constexpr int rowGap = 12;  // space above and below the divider between rows
constexpr int rowIndent = iconBox + iconGap - 3;
}  // namespace

QLabel* makeLabel(const QString& text, qreal pixelSize, QFont::Weight weight, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(windowFont(pixelSize, weight));
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  label->setTextFormat(Qt::PlainText);
  return label;
}

TileRow::TileRow(QString title, std::string titleIcon, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), layout_(new QHBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(8);
  auto* label = makeLabel(title_, 13, QFont::Medium);
  layout_->addWidget(label);
  if (!titleIcon.empty()) {
    layout_->addWidget(new GlyphIcon(std::move(titleIcon), 18, GlyphIcon::Tone::primary));
  }
  layout_->addStretch(1);
}

void TileRow::setLeading(QWidget* control) {
  if (control->accessibleName().isEmpty()) control->setAccessibleName(title_);
  layout_->insertWidget(0, control);
}

void TileRow::addTrailing(QWidget* widget, int stretch) { layout_->addWidget(widget, stretch); }

SettingTile::SettingTile(std::string icon, QString title, QString subtitle, QWidget* parent)
    : Control(parent), title_(std::move(title)) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(title_);
  setAccessibleRole(QAccessible::Grouping);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(padX, padY, padX, padY);
  outer->setSpacing(0);

  header_ = new QHBoxLayout;
  header_->setSpacing(iconGap);
  header_->addWidget(new GlyphIcon(std::move(icon), 22, GlyphIcon::Tone::primary), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeLabel(title_, 14, QFont::DemiBold));
  // Made inside the tile: shown while it had no parent, it would be a window of its own for a moment.
  subtitle_ = makeLabel(subtitle, 12.5, QFont::Normal, true, this);
  // A subtitle longer than the card is wide wraps, rather than widening the page past the window.
  subtitle_->setWordWrap(true);
  subtitle_->setVisible(!subtitle.isEmpty());
  texts->addWidget(subtitle_);
  header_->addLayout(texts, 1);
  outer->addLayout(header_);

  rows_ = new QVBoxLayout;
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  outer->addLayout(rows_);
}

void SettingTile::setSubtitle(const QString& subtitle) {
  if (trailing_ && trailing_->accessibleDescription() == subtitle_->text()) trailing_->setAccessibleDescription(subtitle);
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
}

QString SettingTile::subtitle() const { return subtitle_->text(); }

void SettingTile::setTrailing(QWidget* control) {
  if (control->accessibleName().isEmpty()) control->setAccessibleName(title_);
  if (control->accessibleDescription().isEmpty()) control->setAccessibleDescription(subtitle());
  header_->addWidget(control, 0, Qt::AlignVCenter);
  trailing_ = control;
}

void SettingTile::addRow(QWidget* row, bool indented, bool divided) {
  rows_->addSpacing(2 * rowGap);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(indented ? rowIndent : 0, 0, 0, 0);  // indented rows line up with the title
  line->addWidget(row);
  rows_->addLayout(line);
  extraRows_.append({row, indented, divided});
}

void SettingTile::setAction(bool action) {
  action_ = action;
  setFocusPolicy(action ? Qt::StrongFocus : Qt::NoFocus);
  setAccessibleRole(action ? QAccessible::Button : QAccessible::Grouping);
  setCursor(action ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (action && !arrow_) {
    arrow_ = new GlyphIcon("chevron_right", 22, GlyphIcon::Tone::secondary);
    header_->addWidget(arrow_, 0, Qt::AlignVCenter);
  }
  if (arrow_) arrow_->setVisible(action);
  update();
}

void SettingTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QColor fill = t.tileColor;
  if (action_ && isHovered()) fill = t.isDark() ? fill.lighter(125) : fill.darker(104);
  p.setBrush(fill);
  p.setPen(QPen(t.borderColor, 0.5));
  p.drawRoundedRect(card, 12, 12);
  // Dividers between rows: 0.5 pixel in the border colour at half opacity.
  p.setPen(QPen(dividerColor(t), 0.5));
  for (const ExtraRow& row : extraRows_) {
    if (!row.divided) continue;
    const qreal y = row.widget->geometry().top() - rowGap + 0.5;
    p.drawLine(QPointF(padX + (row.indented ? rowIndent : 0), y), QPointF(width() - padX, y));
  }
  paintFocusRing(p, QRectF(rect()), 12);
}
