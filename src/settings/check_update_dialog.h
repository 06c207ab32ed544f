#pragma once
// The "Check for Updates" dialog: checks the release feed as soon as it opens and shows one of
// four states (Checking, Failed, Update available, Up to date) in a content area whose size
// changes are animated over 200 ms. Closing it while it checks cancels the request.

#include "platform/url_opener.h"
#include "settings/update_check.h"
#include "settings/widgets/modal_dialog.h"

class AnimatedSizeBox;

class CheckUpdateDialog : public ModalDialog {
  Q_OBJECT
 public:
  struct Deps {
    UrlOpener& urlOpener;
    TimerSource& timers;
    ReleaseRepository repository;
    QString version;      // the running version
    QString buildNumber;  // and its build number
    HttpsGetLimits limits = {};
  };
  CheckUpdateDialog(QWidget* window, Deps deps);

  // Opens the dialog and starts the check (`checkLoading`).
  static CheckUpdateDialog* openOver(QWidget* window, Deps deps);

  UpdateState state() const { return checker_.state(); }
  AnimatedSizeBox* contentBox() const { return box_; }

 private:
  void showState(UpdateState state);
  QString currentVersionLine() const;

  Deps deps_;
  UpdateChecker checker_;
  AnimatedSizeBox* box_;
  DialogButton* cancel_;
  DialogButton* openInBrowser_;
  DialogButton* ok_;
};
