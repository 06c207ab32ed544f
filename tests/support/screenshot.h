#pragma once
// A screenshot of the whole X screen as the compositor shows it (`import -window root`; xwd would
// miss the compositor and show transparent areas black).

#include <QImage>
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
