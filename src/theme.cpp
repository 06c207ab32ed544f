#include "theme.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

#include "fonts/app_fonts.h"

const ATheme& ATheme::dark() {
  static const ATheme set{QColor::fromRgba(0xFF232324), QColor::fromRgba(0xFF959595), QColor::fromRgba(0xFFFFFFFF),
                          QColor::fromRgba(0xFF1D1D1D), QColor::fromRgba(0xFF333333), Brightness::dark};
  return set;
}

const ATheme& ATheme::light() {
  static const ATheme set{QColor::fromRgba(0xFFF6F6F6), QColor::fromRgba(0xFF7A7A7A), QColor::fromRgba(0xFF000000),
                          QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFE3E3E3), Brightness::light};
  return set;
}

QFont windowFont(qreal pixelSize, QFont::Weight weight) {
  QFont font = app_fonts::inter(pixelSize);
  font.setWeight(weight);
  return font;
}

namespace {

// The old window image laid over the new one, fading out, then gone.
class ThemeFade : public QWidget {
 public:
  ThemeFade(QWidget* root, QPixmap old) : QWidget(root), old_(std::move(old)) {
    setObjectName(QStringLiteral("themeFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(root->rect());
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(AThemeProvider::fadeMs);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      opacity_ = v.toReal();
      update();
    });
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    fade->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, old_);
  }

 private:
  QPixmap old_;
  qreal opacity_ = 1.0;
};

}  // namespace

AThemeProvider::AThemeProvider(QWidget* root, Observable<ATheme>& themeSignal)
    : QObject(root), root_(root), signal_(themeSignal), current_(themeSignal.value()) {
  setObjectName(QStringLiteral("AThemeProvider"));
  applyPalette();
  watchId_ = signal_.watch(this, [this] { follow(); });
}

AThemeProvider::~AThemeProvider() { signal_.unwatch(watchId_); }

void AThemeProvider::follow() {
  const ATheme& next = signal_.value();
  if (next.brightness == current_.brightness) {
    current_ = next;
    return;
  }
  // The image of the window as it looks now, to fade out over the recoloured one.
  QPixmap old;
  if (animated_ && root_ && root_->isVisible()) old = root_->grab();
  current_ = next;
  applyPalette();
  if (root_) {
    root_->update();
    for (QWidget* child : root_->findChildren<QWidget*>()) child->update();
    if (!old.isNull()) new ThemeFade(root_, old);
  }
  emit themeChanged();
}

void AThemeProvider::applyPalette() {
  if (!root_) return;
  QPalette palette = root_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, current_.surfaceColor);
    palette.setColor(group, QPalette::Base, current_.surfaceColor);
    palette.setColor(group, QPalette::AlternateBase, current_.tileColor);
    palette.setColor(group, QPalette::Button, current_.tileColor);
    palette.setColor(group, QPalette::WindowText, current_.primaryTextColor);
    palette.setColor(group, QPalette::Text, current_.primaryTextColor);
    palette.setColor(group, QPalette::ButtonText, current_.primaryTextColor);
    palette.setColor(group, QPalette::PlaceholderText, current_.secondaryTextColor);
    palette.setColor(group, QPalette::Mid, current_.borderColor);
    palette.setColor(group, QPalette::Highlight, accentColor);
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  root_->setPalette(palette);
}

const ATheme& AThemeProvider::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* provider = w->findChild<AThemeProvider*>(QString(), Qt::FindDirectChildrenOnly)) return provider->theme();
  }
  return ATheme::dark();
}

QColor dividerColor(const ATheme& theme) {
  QColor color = theme.borderColor;
  color.setAlphaF(0.5);
  return color;
}

QString scrollBarStyle(const ATheme& theme) {
  return QStringLiteral(
             "QScrollBar:vertical { width: 4px; background: transparent; margin: 0; }"
             "QScrollBar:horizontal { height: 4px; background: transparent; margin: 0; }"
             "QScrollBar::handle { background: %1; border-radius: 2px; min-height: 24px; min-width: 24px; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
      .arg(theme.borderColor.name());
}
