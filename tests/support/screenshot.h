#pragma once
// A screenshot of the whole X screen as the compositor shows it (`import -window root`; xwd would
// miss the compositor and show transparent areas black).

#include <QImage>
#include <QRect>
#include <QProcess>
#include <QString>
#include <string>

// The root window of `display` (or of DISPLAY when empty); a null image when it failed.
inline QImage screenshot(const std::string& display = {}) {
  QProcess import;
  if (!display.empty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    import.setProcessEnvironment(env);
  }
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
  if (!import.waitForFinished(10000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0) return {};
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// How many pixels of `region` differ between two screenshots.
inline int changedPixels(const QImage& a, const QImage& b, const QRect& region) {
  int n = 0;
  for (int y = region.top(); y <= region.bottom(); ++y)
    for (int x = region.left(); x <= region.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}
