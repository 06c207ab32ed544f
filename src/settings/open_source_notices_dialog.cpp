#include "settings/open_source_notices_dialog.h"

#include "core/build_info.h"
#include "settings/widgets/control.h"
#include "settings/widgets/glyph_icon.h"
#include "settings/widgets/setting_tile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

// One component in the list: its name, and the version and source of its licence texts.
class NoticeRow : public Control {
  Q_OBJECT
 public:
  NoticeRow(const OpenSourceNotice& notice, QWidget* parent = nullptr) : Control(parent) {
    setAccessibleName(notice.name);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(makeLabel(notice.name, 14, QFont::DemiBold));
    QLabel* detail = makeLabel(notice.version + QStringLiteral("  ·  ") + notice.source, 12, QFont::Normal, true);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    layout->addWidget(new GlyphIcon("chevron_right", 20, GlyphIcon::Tone::secondary), 0, Qt::AlignVCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? theme().tileColor : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    paintFocusRing(p, QRectF(rect()), 8);
  }
};

}  // namespace

OpenSourceNoticesDialog::OpenSourceNoticesDialog(QWidget* window, const QString& versionText, const QString& logoPath)
    : ModalDialog(window), notices_(openSourceNotices()) {
  setObjectName(QStringLiteral("openSourceNoticesDialog"));
  setAccessibleName(QStringLiteral("Licenses"));
  setDismissOnBackdropClick(true);
  titleLabel()->hide();
  setCardWidth(560);

  pages_ = new QStackedWidget;
  pages_->setFixedHeight(440);

  // The list, headed by the application.
  auto* list = new QWidget;
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(4);
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  logo->setFixedSize(64, 64);
  logo->setPixmap(QPixmap(logoPath).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  listLayout->addWidget(logo, 0, Qt::AlignHCenter);
  for (QLabel* line : {makeLabel(QStringLiteral("Tappora"), 20, QFont::DemiBold), makeLabel(versionText, 13),
                       makeLabel(QString::fromUtf8(buildInfo().legalNotice), 12, QFont::Normal, true)}) {
    line->setAlignment(Qt::AlignCenter);
    listLayout->addWidget(line);
  }
  listLayout->addSpacing(8);
  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 6, 0);
  rowsLayout->setSpacing(0);
  for (int i = 0; i < int(notices_.size()); ++i) {
    auto* row = new NoticeRow(notices_[i]);
    connect(row, &NoticeRow::clicked, this, [this, i] { showNotice(i); });
    rowsLayout->addWidget(row);
  }
  rowsLayout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("noticeList"));
  scroll->setWidget(rows);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // its rows are the Tab stops
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->verticalScrollBar()->setStyleSheet(scrollBarStyle(AThemeProvider::of(window)));
  listLayout->addWidget(scroll, 1);
  pages_->addWidget(list);

  // One component's licence texts.
  auto* licence = new QWidget;
  auto* licenceLayout = new QVBoxLayout(licence);
  licenceLayout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  DialogButton* back = new DialogButton(QStringLiteral("Back"), true);
  connect(back, &DialogButton::clicked, this, [this] { showNotice(-1); });
  header->addWidget(back);
  licenceTitle_ = makeLabel({}, 16, QFont::DemiBold);
  header->addWidget(licenceTitle_, 1);
  licenceLayout->addLayout(header);
  licenceText_ = new QPlainTextEdit;
  licenceText_->setObjectName(QStringLiteral("licenceText"));
  licenceText_->setReadOnly(true);
  licenceText_->setFont(windowFont(12));
  licenceText_->setFrameShape(QFrame::NoFrame);
  licenceText_->verticalScrollBar()->setStyleSheet(scrollBarStyle(AThemeProvider::of(window)));
  licenceLayout->addWidget(licenceText_, 1);
  pages_->addWidget(licence);

  setContent(pages_);
}

void OpenSourceNoticesDialog::showNotice(int index) {
  if (index < 0 || index >= int(notices_.size())) {
    shown_ = -1;
    pages_->setCurrentIndex(0);
    return;
  }
  shown_ = index;
  licenceTitle_->setText(notices_[index].name + "  " + notices_[index].version);
  licenceText_->setPlainText(notices_[index].text);
  pages_->setCurrentIndex(1);
}

QString OpenSourceNoticesDialog::shownText() const { return shown_ < 0 ? QString() : licenceText_->toPlainText(); }

#include "open_source_notices_dialog.moc"
