#include "platform/url_opener.h"

#include <QDesktopServices>

namespace {

class DesktopUrlOpener final : public UrlOpener {
 public:
  void open(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

}  // namespace

std::unique_ptr<UrlOpener> createUrlOpener() { return std::make_unique<DesktopUrlOpener>(); }
