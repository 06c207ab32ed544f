#include "settings/settings_page.h"

#include "settings/widgets/divider.h"
#include "settings/widgets/focus_chain.h"
#include "settings/widgets/notice_line.h"
#include "settings/widgets/setting_tile.h"
#include "settings/widgets/sidebar_item.h"
#include "settings/widgets/surface_card.h"
#include "theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int contentRadius = 24;  // the window's content is clipped to this radius
constexpr int sideRadius = 18;
constexpr int cardMargin = 8;
constexpr int cardInset = 5;  // keeps the scrolled page off the card's rounded corners
constexpr int closeClearance = 24;

// The page card, whose scroll bar follows the theme.
class PageCard : public SurfaceCard {
 public:
  using SurfaceCard::SurfaceCard;

 protected:
  void changeEvent(QEvent* event) override {
    // The scroll bar follows the theme; the palette changes with it.
    if (event->type() == QEvent::PaletteChange)
      for (auto* bar : findChildren<QScrollBar*>()) bar->setStyleSheet(scrollBarStyle(AThemeProvider::of(this)));
    QWidget::changeEvent(event);
  }
};

QPainterPath roundedSides(const QRectF& r, qreal left, qreal right) {
  QPainterPath path;
  path.moveTo(r.left() + left, r.top());
  path.lineTo(r.right() - right, r.top());
  path.arcTo(QRectF(r.right() - 2 * right, r.top(), 2 * right, 2 * right), 90, -90);
  path.lineTo(r.right(), r.bottom() - right);
  path.arcTo(QRectF(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
  path.lineTo(r.left() + left, r.bottom());
  path.arcTo(QRectF(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
  path.lineTo(r.left(), r.top() + left);
  path.arcTo(QRectF(r.left(), r.top(), 2 * left, 2 * left), 180, -90);
  path.closeSubpath();
  return path;
}

}  // namespace

SettingsPage::SettingsPage(QString logoPath, std::vector<Entry> entries, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)) {
  setObjectName(QStringLiteral("SettingsPage"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The sidebar.
  auto* sidebar = sidebar_ = new QWidget;
  sidebar->setObjectName(QStringLiteral("sidebar"));
  sidebar->setFixedWidth(sidebarWidth);
  auto* side = new QVBoxLayout(sidebar);
  side->setContentsMargins(12, 20, 12, 16);
  side->setSpacing(4);
  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(8, 0, 0, 0);
  brand->setSpacing(10);
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  logo->setFixedSize(32, 32);
  QPixmap image(logoPath);
  if (!image.isNull()) {
    const qreal ratio = devicePixelRatioF();
    image = image.scaled(QSize(32, 32) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    logo->setPixmap(image);
  }
  brand->addWidget(logo);
  brand->addWidget(makeLabel(QStringLiteral("Tappora"), 16, QFont::Bold, true));
  brand->addStretch(1);
  side->addLayout(brand);
  side->addSpacing(14);
  side->addWidget(new Divider(true));
  side->addSpacing(14);
  auto* heading = makeLabel(QStringLiteral("settings").toUpper(), 10, QFont::DemiBold, true);
  QFont spaced = heading->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  heading->setFont(spaced);
  heading->setContentsMargins(12, 0, 0, 6);
  side->addWidget(heading);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto* item = new SidebarItem(entries_[i].icon, entries_[i].label);
    connect(item, &SidebarItem::clicked, this, [this, i] { select(static_cast<int>(i)); });
    side->addWidget(item);
    items_.push_back(item);
  }
  side->addStretch(1);
  exit_ = new SidebarItem("logout", QStringLiteral("Exit"), SidebarItem::Kind::action);
  connect(exit_, &SidebarItem::clicked, this, &SettingsPage::exitRequested);
  side->addWidget(exit_);
  layout->addWidget(sidebar);

  // The content area with the page card.
  auto* content = content_ = new QWidget;
  content->setObjectName(QStringLiteral("contentArea"));
  auto* area = new QVBoxLayout(content);
  area->setContentsMargins(cardMargin, cardMargin, cardMargin, cardMargin);
  area->setSpacing(cardMargin);
  notice_ = new NoticeLine;
  // The window's close button sits over the top right corner of the content area: the notice
  // stops short of it.
  auto* noticeRow = new QHBoxLayout;
  noticeRow->setContentsMargins(0, 0, closeClearance, 0);
  noticeRow->addWidget(notice_);
  area->addLayout(noticeRow);
  card_ = new PageCard;
  card_->setObjectName(QStringLiteral("pageCard"));
  auto* inCard = new QVBoxLayout(card_);
  inCard->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("pageScroll"));
  scroll_->setFocusPolicy(Qt::NoFocus);  // the page's controls are the Tab stops, not the page
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->verticalScrollBar()->setStyleSheet(scrollBarStyle(AThemeProvider::of(this)));
  inCard->addWidget(scroll_);
  area->addWidget(card_);
  layout->addWidget(content, 1);

  select(0);
}

void SettingsPage::select(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size()) || index == selected_) return;
  selected_ = index;
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->setSelected(static_cast<int>(i) == index);
  // The old page goes; the new one is built now.
  QWidget* old = scroll_->takeWidget();
  if (old) old->deleteLater();
  const auto& build = entries_[static_cast<std::size_t>(index)].build;
  page_ = build ? build() : nullptr;
  QWidget* shown = page_ ? page_ : new QWidget;
  shown->setObjectName(shown->objectName().isEmpty() ? QStringLiteral("emptyPage") : shown->objectName());
  scroll_->setWidget(shown);
  shown->setAutoFillBackground(false);  // the card shows through
  emit selectionChanged(index);
}

void SettingsPage::setNotice(const QString& text) { notice_->setNotice(text); }

QList<QWidget*> SettingsPage::tabChain() const {
  return inReadingOrder(tabStops(sidebar_)) + inReadingOrder(tabStops(content_));
}

void SettingsPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ATheme& t = AThemeProvider::of(this);
  const QRectF all = QRectF(rect());
  QPainterPath clip;
  clip.addRoundedRect(all, contentRadius, contentRadius);
  p.setClipPath(clip);
  p.setPen(Qt::NoPen);
  p.setBrush(t.surfaceColor);
  p.drawPath(roundedSides(QRectF(0, 0, sidebarWidth, height()), sideRadius, 0));
  p.setBrush(t.tileColor);
  p.drawPath(roundedSides(QRectF(sidebarWidth, 0, width() - sidebarWidth, height()), 0, sideRadius));
}
