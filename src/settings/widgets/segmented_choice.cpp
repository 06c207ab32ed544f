#include "settings/widgets/segmented_choice.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int trackHeight = 32;
constexpr int trackPadding = 3;

// One option: its text on the track, or in white on the accent pill while chosen.
class Segment : public QAbstractButton {
 public:
  Segment(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(windowFont(13, QFont::DemiBold));
  }
  QSize sizeHint() const override {
    return {static_cast<int>(QFontMetricsF(font()).horizontalAdvance(text())) + 28, trackHeight - 2 * trackPadding};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ATheme& t = AThemeProvider::of(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    if (isChecked()) {
      p.setPen(Qt::NoPen);
      p.setBrush(accentColor);
      p.drawRoundedRect(r, radius, radius);
    } else if (underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(t.borderColor);
      p.drawRoundedRect(r, radius, radius);
    }
    if (hasFocus() && focusFromKeyboard_) {
      p.setPen(QPen(isChecked() ? QColor(Qt::white) : accentColor, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
    }
    p.setPen(isChecked() ? QColor(Qt::white) : t.primaryTextColor);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
  }
  void focusInEvent(QFocusEvent* event) override {
    focusFromKeyboard_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
  }
  void enterEvent(QEnterEvent* event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }

 private:
  bool focusFromKeyboard_ = false;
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
