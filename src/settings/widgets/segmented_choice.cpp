#include "settings/widgets/segmented_choice.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int trackHeight = 32;
constexpr int trackPadding = 3;

// One option: its text on the track, or in white on the accent pill while chosen. A radio button
// of the choice's exclusive group.
class Segment : public Control {
 public:
  Segment(const QString& text, QWidget* parent) : Control(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setAccessibleRole(QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    setFont(windowFont(13, QFont::DemiBold));
  }
  QSize sizeHint() const override {
    return {static_cast<int>(QFontMetricsF(font()).horizontalAdvance(text())) + 28, trackHeight - 2 * trackPadding};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(accentColor);
      p.drawRoundedRect(r, radius, radius);
    } else if (isHovered()) {
      p.setPen(Qt::NoPen);
      p.setBrush(t.borderColor);
      p.drawRoundedRect(r, radius, radius);
    }
    paintFocusRing(p, r, radius, isChecked());
    p.setPen(isChecked() ? QColor(Qt::white) : t.primaryTextColor);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

SegmentedChoice::SegmentedChoice(const QStringList& options, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(trackPadding, trackPadding, trackPadding, trackPadding);
  layout->setSpacing(2);
  group_->setExclusive(true);
  for (int i = 0; i < options.size(); ++i) {
    auto* segment = new Segment(options[i], this);
    group_->addButton(segment, i);
    layout->addWidget(segment);
  }
  setFixedHeight(trackHeight);
  // clicked comes from the user only (mouse or keyboard), never from setChecked.
  connect(group_, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
}

void SegmentedChoice::setCurrentIndex(int index) {
  if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  const QRectF r = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  p.setPen(QPen(t.borderColor, 0.5));
  p.setBrush(t.surfaceColor);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}
