#include "platform/qt/qt_displays.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/screen_pixels.h"

QtDisplayService::QtDisplayService(QObject* parent) : DisplayService(parent) {
  for (QScreen* s : QGuiApplication::screens()) watchScreen(s);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
    watchScreen(s);
    emit displaysChanged();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DisplayService::displaysChanged);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DisplayService::displaysChanged);
}

void QtDisplayService::watchScreen(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &DisplayService::displaysChanged);
  connect(screen, &QScreen::availableGeometryChanged, this, &DisplayService::displaysChanged);
  connect(screen, &QScreen::physicalDotsPerInchChanged, this, &DisplayService::displaysChanged);
}

DisplayRecord QtDisplayService::fromScreen(const QScreen* screen) {
  DisplayRecord d;
  if (!screen) return d;
  const qreal dpr = screen->devicePixelRatio();
  d.id = screen->name();
  d.name = screen->model().isEmpty() ? screen->name() : screen->model();
  d.size = screen->geometry().size();
  const QRectF available = screen_pixels::fromQScreen(*screen).toPhysical(QRectF(screen->availableGeometry()));
  d.visiblePosition = available.topLeft() / dpr;
  d.visibleSize = available.size() / dpr;
  d.scaleFactor = dpr;
  return d;
}

std::vector<DisplayRecord> QtDisplayService::getAllDisplays() const {
  std::vector<DisplayRecord> all;
  for (const QScreen* s : QGuiApplication::screens()) all.push_back(fromScreen(s));
  return all;
}

DisplayRecord QtDisplayService::getPrimaryDisplay() const { return fromScreen(QGuiApplication::primaryScreen()); }

std::unique_ptr<DisplayService> createDisplayService(QObject* parent) {
  return std::make_unique<QtDisplayService>(parent);
}
