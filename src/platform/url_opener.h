#pragma once
// Opening a web or "mailto:" address with the system's default handler.

#include <QUrl>

#include <memory>

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // A failure (no browser or mail program) is ignored.
  virtual void open(const QUrl& url) = 0;
};

// The desktop's handler (QDesktopServices).
std::unique_ptr<UrlOpener> createUrlOpener();
