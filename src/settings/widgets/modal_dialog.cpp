#include "settings/widgets/modal_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "settings/widgets/focus_chain.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/surface_card.h"

namespace {
constexpr int cardPad = 24;
constexpr int cardWidth = 380;
constexpr qreal backdropSigma = 1.0;
}  // namespace

DialogButton::DialogButton(QString label, bool outlined, QWidget* parent)
    : Control(parent), label_(std::move(label)), outlined_(outlined) {
  setAccessibleName(label_);
  setCursor(Qt::PointingHandCursor);
  setFont(windowFont(14, QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DialogButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  return QSize(std::max(96, qCeil(metrics.horizontalAdvance(label_)) + 40), 40);
}

void DialogButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = theme();
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setBrush(isHovered() ? t.tileColor : QColor(Qt::transparent));
  p.setPen(outlined_ ? QPen(t.borderColor, 2) : QPen(Qt::transparent, 2));
  p.drawRoundedRect(box, 8, 8);
  p.setPen(t.primaryTextColor);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, label_);
  paintFocusRing(p, QRectF(rect()), 9);
}

ModalDialog::ModalDialog(QWidget* window) : QWidget(window->window()), cardWidth_(cardWidth) {
  setObjectName(QStringLiteral("modalDialog"));
  setFocusPolicy(Qt::NoFocus);
  hide();
  card_ = new SurfaceCard(this);
  card_->setObjectName(QStringLiteral("dialogCard"));
  cardLayout_ = new QVBoxLayout(card_);
  cardLayout_->setContentsMargins(cardPad, cardPad, cardPad, cardPad);
  cardLayout_->setSpacing(12);
  title_ = makeLabel({}, 20, QFont::DemiBold, false, card_);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  cardLayout_->addWidget(title_);
  text_ = makeLabel({}, 14, QFont::Normal, false, card_);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  text_->hide();
  cardLayout_->addWidget(text_);
  cardLayout_->addSpacing(12);
  buttonRow_ = new QHBoxLayout;
  buttonRow_->setSpacing(12);
  buttonRow_->addStretch(1);
  buttonRow_->addStretch(1);
  cardLayout_->addLayout(buttonRow_);
  parentWidget()->installEventFilter(this);
  card_->installEventFilter(this);  // a card whose content changes size is centred again
}

void ModalDialog::setCardWidth(int width) {
  cardWidth_ = width;
  if (isVisible()) placeCard();
}

void ModalDialog::setTitle(const QString& title) {
  title_->setText(title);
  setAccessibleName(title);
}

void ModalDialog::setText(const QString& text) {
  text_->setText(text);
  text_->setVisible(!text.isEmpty());
  setAccessibleDescription(text);
}

void ModalDialog::setContent(QWidget* content) {
  delete content_;
  content_ = content;
  cardLayout_->insertWidget(cardLayout_->indexOf(text_) + 1, content_);
}

DialogButton* ModalDialog::addButton(const QString& label, bool outlined) {
  auto* button = new DialogButton(label, outlined, card_);
  buttonRow_->insertWidget(buttonRow_->count() - 1, button);
  buttons_.append(button);
  return button;
}

void ModalDialog::open() {
  focusBefore_ = QApplication::focusWidget();
  takeBackdrop();
  setGeometry(parentWidget()->rect());
  placeCard();
  raise();
  show();
  // Escape must reach the dialog at once, also when it has no button to focus. The first button
  // shows its focus ring only when the dialog was opened from the keyboard.
  if (!buttons_.isEmpty())
    handFocus(buttons_.first(), focusBefore_);
  else
    setFocus(Qt::OtherFocusReason);
}

void ModalDialog::close() {
  if (closing_) return;
  closing_ = true;
  const bool keyboard = showsKeyboardFocus(QApplication::focusWidget());
  hide();
  if (focusBefore_) focusBefore_->setFocus(keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
  emit closed();
  deleteLater();
}

void ModalDialog::takeBackdrop() {
  const bool wasVisible = isVisible();
  if (wasVisible) hide();
  QWidget* window = parentWidget();
  QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (wasVisible) show();
  backdrop_ = blur(image, backdropSigma);
  // Dim the window's own pixels only, so transparent corners stay transparent.
  QPainter p(&backdrop_);
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.fillRect(backdrop_.rect(), QColor(0, 0, 0, AThemeProvider::of(this).isDark() ? 110 : 80));
}

void ModalDialog::placeCard() {
  const int w = std::min(cardWidth_, std::max(200, width() - 48));
  card_->setFixedWidth(w);
  card_->adjustSize();
  const QSize s(w, card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height());
  card_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
    setGeometry(parentWidget()->rect());
    takeBackdrop();
    placeCard();
  }
  if (watched == card_ && event->type() == QEvent::LayoutRequest && isVisible()) placeCard();
  return QWidget::eventFilter(watched, event);
}

void ModalDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qreal ratio = backdrop_.devicePixelRatio();
  p.drawImage(QRectF(QPointF(0, 0), QSizeF(backdrop_.size()) / ratio), backdrop_);
  // The card's shadow.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF card = QRectF(card_->geometry());
  for (int i = 1; i <= 6; ++i) {
    p.setBrush(QColor(0, 0, 0, 10));
    p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), surfaceCardRadius + i, surfaceCardRadius + i);
  }
}

void ModalDialog::mousePressEvent(QMouseEvent* event) {
  if (dismissOnBackdrop_ && !card_->geometry().contains(event->position().toPoint())) close();
  event->accept();  // nothing reaches the window behind
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return close();
  event->accept();
}

bool ModalDialog::focusNextPrevChild(bool next) {
  moveFocusAlong(inReadingOrder(tabStops(card_)), next);
  return true;  // never out of the dialog
}

QImage ModalDialog::blur(const QImage& source, qreal sigma) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0 || image.isNull()) return image;
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  for (double& k : kernel) k /= sum;
  const int w = image.width(), h = image.height();
  QImage pass(image.size(), image.format());
  pass.setDevicePixelRatio(image.devicePixelRatio());
  auto run = [&](const QImage& from, QImage& to, bool horizontal) {
    for (int y = 0; y < h; ++y) {
      auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
      for (int x = 0; x < w; ++x) {
        double a = 0, r = 0, g = 0, b = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
          const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
          const QRgb px = reinterpret_cast<const QRgb*>(from.constScanLine(sy))[sx];
          const double f = kernel[k + radius];
          a += f * qAlpha(px);
          r += f * qRed(px);
          g += f * qGreen(px);
          b += f * qBlue(px);
        }
        out[x] = qRgba(qRound(r), qRound(g), qRound(b), qRound(a));
      }
    }
  };
  run(image, pass, true);
  run(pass, image, false);
  return image;
}
