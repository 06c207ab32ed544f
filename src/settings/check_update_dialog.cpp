#include "settings/check_update_dialog.h"

#include "settings/widgets/animated_size_box.h"
#include "settings/widgets/progress_ring.h"
#include "settings/widgets/setting_tile.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>

namespace {

const QColor updateRed = QColor::fromRgba(0xFFF44336);   // Material red 500
const QColor latestGreen = QColor::fromRgba(0xFF4CAF50);  // Material green 500

QLabel* headline(const QString& text, const QColor& color) {
  QLabel* label = makeLabel(text, 14, QFont::DemiBold);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

// A column of centred lines.
QWidget* column(std::initializer_list<QWidget*> lines, const char* name) {
  auto* widget = new QWidget;
  widget->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(6);
  for (QWidget* line : lines) {
    if (auto* label = qobject_cast<QLabel*>(line)) label->setAlignment(Qt::AlignCenter);
    layout->addWidget(line, 0, Qt::AlignHCenter);
  }
  return widget;
}

}  // namespace

CheckUpdateDialog::CheckUpdateDialog(QWidget* window, Deps deps)
    : ModalDialog(window),
      deps_(std::move(deps)),
      checker_(deps_.repository, deps_.version, deps_.buildNumber, deps_.timers, deps_.limits) {
  setObjectName(QStringLiteral("checkUpdateDialog"));
  setTitle(QStringLiteral("Check for Updates"));
  box_ = new AnimatedSizeBox(200);
  box_->setObjectName(QStringLiteral("updateContent"));
  setContent(box_);
  cancel_ = addButton(QStringLiteral("Cancel"), false);
  openInBrowser_ = addButton(QStringLiteral("Open in Browser"), true);
  ok_ = addButton(QStringLiteral("Ok"), true);
  connect(cancel_, &DialogButton::clicked, this, &ModalDialog::close);
  connect(ok_, &DialogButton::clicked, this, &ModalDialog::close);
  connect(openInBrowser_, &DialogButton::clicked, this,
          [this] { deps_.urlOpener.open(deps_.repository.latestReleaseUrl()); });
  connect(this, &ModalDialog::closed, &checker_, &UpdateChecker::cancel);
  connect(&checker_, &UpdateChecker::stateChanged, this, &CheckUpdateDialog::showState);
  showState(UpdateState::checking);
}

CheckUpdateDialog* CheckUpdateDialog::openOver(QWidget* window, Deps deps) {
  auto* dialog = new CheckUpdateDialog(window, std::move(deps));
  dialog->open();
  dialog->checker_.checkLoading();
  return dialog;
}

QString CheckUpdateDialog::currentVersionLine() const {
  return "Current version: " + deps_.version + "+" + deps_.buildNumber;
}

void CheckUpdateDialog::showState(UpdateState state) {
  switch (state) {
    case UpdateState::checking: {
      auto* ring = new ProgressRing(36);
      ring->setObjectName(QStringLiteral("progressIndicator"));
      box_->setContent(column({ring}, "checking"));
      break;
    }
    case UpdateState::failed:
      box_->setContent(column({makeLabel(QStringLiteral("Error getting latest version"), 14),
                               makeLabel(QStringLiteral("Please try again later"), 14)},
                              "failed"));
      break;
    case UpdateState::updateAvailable:
      box_->setContent(column({headline(QStringLiteral("A new version of Tappora is available"), updateRed),
                               makeLabel(currentVersionLine(), 14),
                               makeLabel("Latest version: " + checker_.latestVersion(), 14)},
                              "updateAvailable"));
      break;
    case UpdateState::upToDate:
      box_->setContent(column({headline(QStringLiteral("You are using the latest version"), latestGreen),
                               makeLabel(currentVersionLine(), 14)},
                              "upToDate"));
      break;
  }
  // The first button of the state takes the focus before the others hide (a hidden button would
  // hand it on as if Tab had been pressed), with its ring if the one it leaves showed one.
  QList<DialogButton*> shown{cancel_};
  if (state == UpdateState::upToDate) shown = {ok_};
  if (state == UpdateState::updateAvailable) shown = {cancel_, openInBrowser_};
  for (DialogButton* button : shown) button->setVisible(true);
  QWidget* focused = QApplication::focusWidget();
  if (isVisible() && focused != shown.first()) handFocus(shown.first(), focused);
  for (DialogButton* button : buttons()) button->setVisible(shown.contains(button));
}
