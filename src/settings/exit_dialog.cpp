#include "settings/exit_dialog.h"

#include "core/async.h"
#include "settings/widgets/modal_dialog.h"

ModalDialog* openExitDialog(QWidget* anchor, std::function<void()> exitApp) {
  auto* dialog = new ModalDialog(anchor);
  dialog->setObjectName(QStringLiteral("exitDialog"));
  dialog->setTitle(QStringLiteral("Exit Tappora"));
  dialog->setText(QStringLiteral("Are you sure you want to exit the app?"));
  auto* cancel = dialog->addButton(QStringLiteral("Cancel"), false);
  auto* exit = dialog->addButton(QStringLiteral("Exit"), true);
  QObject::connect(cancel, &DialogButton::clicked, dialog, &ModalDialog::close);
  QObject::connect(exit, &DialogButton::clicked, dialog, [exitApp = std::move(exitApp)] {
    if (exitApp) exitApp();
  });
  dialog->open();
  return dialog;
}

void sendExitApp(WindowMessenger& messenger) {
  for (int window : {settingsWindowId, mouseOverlayWindowId, keyOverlayWindowId})
    fireAndForget(messenger.invokeMethod(window, "exit_app"), "Sending exit_app to window " + std::to_string(window));
}
