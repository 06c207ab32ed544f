#include "settings/about.h"

#include "core/build_info.h"
#include "settings/open_source_notices_dialog.h"
#include "settings/widgets/control.h"
#include "settings/widgets/glyph_icon.h"
#include "settings/widgets/setting_tile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const QColor linkColor = QColor::fromRgba(0xFF0D5EF4);

// One row of the page: a rounded card with an icon, a bold label at the left and a value at the
// right that the mouse can select. A row with a link is a link itself, one Tab stop that Space or
// Enter opens (`clicked`); the others are groups of their texts.
class AboutRow : public Control {
 public:
  AboutRow(QWidget* icon, const QString& label, QLabel* value, bool link) {
    setAccessibleName(label);
    if (link) {
      setAccessibleRole(QAccessible::Link);
      setAccessibleDescription(value->text());
    } else {
      setFocusPolicy(Qt::NoFocus);
      setAccessibleRole(QAccessible::Grouping);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(makeLabel(label, 14, QFont::Bold), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(value, 0, Qt::AlignVCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(theme().tileColor);
    p.setPen(QPen(theme().borderColor, 0.5));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
    paintFocusRing(p, QRectF(rect()), 12);
  }
  // Only the link under the pointer opens, by its own click; the row takes clicks from the keyboard.
  bool hitButton(const QPoint&) const override { return false; }
};

// A value the user can select and copy with the mouse; a link value is blue and opens `target` when
// tapped. The keyboard reaches a link through its row.
QLabel* valueLabel(const QString& text, const QUrl& target = {}) {
  QLabel* label = makeLabel(text, 14);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (target.isValid()) {
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                       .arg(target.toString(QUrl::FullyEncoded).toHtmlEscaped(), linkColor.name(), text.toHtmlEscaped()));
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
  }
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

QLabel* letterIcon(const QString& letter, int pixelSize) {
  QLabel* label = makeLabel(letter, pixelSize, QFont::Normal);
  label->setFixedSize(24, 24);
  label->setAlignment(Qt::AlignCenter);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

QString AboutPage::versionText(const QString& version, const QString& buildNumber) {
  return version + " (" + buildNumber + ")";
}

AboutPage::AboutPage(AboutDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("aboutPage"));
  const BuildInfo& info = buildInfo();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(10);
  layout->addWidget(makeLabel(QStringLiteral("About"), 24, QFont::Bold));
  layout->addSpacing(8);

  const QString website = QString::fromUtf8(info.websiteUrl);
  const QString email = QString::fromUtf8(info.supportEmail);
  struct Link {
    QWidget* icon;
    const char* label;
    QString shown;
    QUrl target;
  };
  const Link links[] = {
      {new GlyphIcon("language", 22, GlyphIcon::Tone::primary), "Our Website", website, QUrl(website)},
      {new GlyphIcon("mail", 22, GlyphIcon::Tone::primary), "Support email", email, QUrl("mailto:" + email)},
      {letterIcon(QString::fromUtf8("\U0001D54F"), 26), "Twitter/X account", QString::fromUtf8(info.socialHandle),
       QUrl(QString::fromUtf8(info.socialUrl))},
  };
  for (const Link& link : links) {
    QLabel* value = valueLabel(link.shown, link.target);
    connect(value, &QLabel::linkActivated, this, [this](const QString& url) { deps_.urlOpener.open(QUrl(url)); });
    auto* row = new AboutRow(link.icon, QString::fromLatin1(link.label), value, true);
    connect(row, &QAbstractButton::clicked, this, [this, target = link.target] { deps_.urlOpener.open(target); });
    layout->addWidget(row);
  }
  layout->addWidget(new AboutRow(new GlyphIcon("info", 22, GlyphIcon::Tone::primary), QStringLiteral("Version"),
                                 valueLabel(versionText(deps_.version, deps_.buildNumber)), false));

  auto* licenses = new SettingTile("gavel", QStringLiteral("Licenses"),
                                   QStringLiteral("OSS licenses for 3rd party libraries used."));
  licenses->setAction(true);
  connect(licenses, &SettingTile::clicked, this, &AboutPage::openNotices);
  layout->addWidget(licenses);

  layout->addStretch(1);
  QLabel* legal = makeLabel(QString::fromUtf8(info.legalNotice), 12, QFont::Normal, true);
  legal->setObjectName(QStringLiteral("legalNotice"));
  legal->setAlignment(Qt::AlignCenter);
  layout->addWidget(legal);
}

void AboutPage::openNotices() {
  auto* dialog = new OpenSourceNoticesDialog(this, versionText(deps_.version, deps_.buildNumber), deps_.logoPath);
  dialog->open();
}
