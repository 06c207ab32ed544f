#include "settings/open_source_notices.h"

#include <QFile>

namespace {

QString readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

std::vector<OpenSourceNotice> openSourceNotices() {
  std::vector<OpenSourceNotice> notices;
  const QString index = readResource(QStringLiteral(":/notices/index.tsv"));
  for (const QString& line : index.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() != 4) continue;
    notices.push_back({fields[1], fields[2], fields[3], readResource(":/notices/" + fields[0] + ".txt")});
  }
  return notices;
}
