#pragma once
// The About page: the product's web site, support address and social account (each opened with
// the system's handler), the running version, the open-source notices, and the legal line.

#include "platform/url_opener.h"

#include <QWidget>

struct AboutDeps {
  UrlOpener& urlOpener;
  QString version;      // the running version and build number
  QString buildNumber;
  QString logoPath;     // the logo image that heads the open-source notices
};

class AboutPage : public QWidget {
  Q_OBJECT
 public:
  explicit AboutPage(AboutDeps deps, QWidget* parent = nullptr);

  // "1.4.0 (12)": the version as the About page and the notices show it.
  static QString versionText(const QString& version, const QString& buildNumber);

 private:
  void openNotices();

  AboutDeps deps_;
};
