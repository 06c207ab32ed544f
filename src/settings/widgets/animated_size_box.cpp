#include "settings/widgets/animated_size_box.h"

#include <QEasingCurve>
#include <QEvent>

AnimatedSizeBox::AnimatedSizeBox(int durationMs, QWidget* parent) : QWidget(parent) {
  // As wide as the layout allows, with the content centred; as high as the animation says.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  resize_.setDuration(durationMs);
  resize_.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&resize_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    current_ = value.toSize();
    updateGeometry();
  });
}

QSize AnimatedSizeBox::targetSize() const { return content_ ? content_->sizeHint().expandedTo(content_->minimumSizeHint()) : QSize(0, 0); }

void AnimatedSizeBox::setContent(QWidget* content) {
  delete content_;
  content_ = content;
  content_->setParent(this);
  content_->installEventFilter(this);
  content_->ensurePolished();
  content_->show();
  const QSize target = targetSize();
  placeContent();
  resize_.stop();
  if (current_.isEmpty() || resize_.duration() == 0) {
    current_ = target;
    updateGeometry();
    return;
  }
  resize_.setStartValue(current_);
  resize_.setEndValue(target);
  resize_.start();
}

void AnimatedSizeBox::resizeEvent(QResizeEvent*) { placeContent(); }

// A content that changes its own size (a font arriving, a longer text) moves the end of the way.
bool AnimatedSizeBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    const QSize target = targetSize();
    if (resize_.state() == QAbstractAnimation::Running) {
      resize_.setEndValue(target);
    } else if (current_ != target) {
      current_ = target;
      updateGeometry();
    }
    placeContent();
  }
  return QWidget::eventFilter(watched, event);
}

// The content keeps its own size, centred at the top; the box clips it while it is smaller.
void AnimatedSizeBox::placeContent() {
  if (!content_) return;
  const QSize s = targetSize();
  content_->setGeometry((width() - s.width()) / 2, 0, s.width(), s.height());
}
