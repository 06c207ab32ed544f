#pragma once
// The open-source notices: a dialog (corner radius 16, over the blurred window; a tap outside
// closes it) headed by the application's name, version, logo and legal line, listing every
// third-party component of the program; choosing one shows its licence texts.

#include "settings/open_source_notices.h"
#include "settings/widgets/modal_dialog.h"

class QPlainTextEdit;
class QStackedWidget;

class OpenSourceNoticesDialog : public ModalDialog {
  Q_OBJECT
 public:
  // `versionText` is version + " (" + build number + ")"; `logoPath` the 64 x 64 logo's image.
  OpenSourceNoticesDialog(QWidget* window, const QString& versionText, const QString& logoPath);

  const std::vector<OpenSourceNotice>& notices() const { return notices_; }
  // Shows the licence texts of notices()[index], or the list again for -1.
  void showNotice(int index);
  int shownNotice() const { return shown_; }
  QString shownText() const;

 private:
  std::vector<OpenSourceNotice> notices_;
  QStackedWidget* pages_;
  QLabel* licenceTitle_;
  QPlainTextEdit* licenceText_;
  int shown_ = -1;
};
