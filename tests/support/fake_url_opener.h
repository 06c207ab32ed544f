#pragma once
// A URL opener that only remembers what it was asked to open.

#include "platform/url_opener.h"

#include <QList>

class FakeUrlOpener final : public UrlOpener {
 public:
  void open(const QUrl& url) override { opened.append(url); }
  QList<QUrl> opened;
};
