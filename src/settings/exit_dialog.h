#pragma once
// Ending the application from the settings window: the Exit dialog, and the message that ends
// all three windows.

#include "platform/multi_window.h"

#include <functional>

class ModalDialog;
class QWidget;

// Opens "Exit Tappora" over the window of `anchor`. "Cancel" closes it; "Exit" runs `exitApp`
// and leaves the dialog open, since the application is ending.
ModalDialog* openExitDialog(QWidget* anchor, std::function<void()> exitApp);

// Sends "exit_app" to window 0, then 1, then 2, without waiting for any of them: whichever
// handles it first ends the application.
void sendExitApp(WindowMessenger& messenger);
