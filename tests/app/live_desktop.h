#pragma once
// What the live tests of the settings window do on their private X display: run desktop tools on
// it, find the settings window, and look for colours in screenshots.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdlib>
#include <string>

// Starts `program` on `display`; false when it did not start.
inline bool startOn(QProcess& p, const std::string& display, const QString& program, const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(display));
  p.setProcessEnvironment(env);
  p.start(program, args);
  return p.waitForStarted();
}

// Runs `program` on `display` to its end; what it printed.
inline QString runOn(const std::string& display, const QString& program, const QStringList& args) {
  QProcess p;
  if (!startOn(p, display, program, args)) return {};
  p.waitForFinished(10000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The X window id of the settings window, when it is mapped.
inline QString settingsWindowXid(const std::string& display) {
  return runOn(display, "xdotool", {"search", "--onlyvisible", "--name", "^Tappora$"}).trimmed().section('\n', 0, 0);
}

// Where the settings window is on screen; empty when it is not mapped.
inline QRect settingsWindowGeometry(const std::string& display) {
  const QString id = settingsWindowXid(display);
  if (id.isEmpty()) return {};
  const QString out = runOn(display, "xdotool", {"getwindowgeometry", "--shell", id});
  auto value = [&](const char* key) {
    return QRegularExpression(QString("%1=(-?\\d+)").arg(key)).match(out).captured(1).toInt();
  };
  return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

inline bool near(QRgb a, QRgb b, int tolerance = 24) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The centre of the topmost horizontal run of at least `length` pixels of `color` in `region`.
inline QPoint findRun(const QImage& image, const QRect& region, QRgb color, int length, int tolerance = 24) {
  for (int y = region.top(); y <= region.bottom(); ++y) {
    int run = 0;
    for (int x = region.left(); x <= region.right(); ++x) {
      run = near(image.pixel(x, y), color, tolerance) ? run + 1 : 0;
      if (run >= length) return {x - length / 2, y};
    }
  }
  return {-1, -1};
}

// Keeps `image` beside the build as a test artefact, to be looked at after the run.
inline void saveArtefact(const QImage& image, const QString& name) {
  const QString dir = QString(TAPPORA_TEST_APP_DIR) + "/test-artefacts";
  QDir().mkpath(dir);
  QVERIFY(image.save(dir + "/" + name));
  qInfo("saved %s/%s", qPrintable(dir), qPrintable(name));
}
