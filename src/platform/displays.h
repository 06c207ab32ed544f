#pragma once
// Display enumeration: every display in the system's order, the primary display, and a notification
// when displays come, go or change.
//
// Units: `size` and `visiblePosition` are pixels of the display's own scale (physical pixels divided
// by `scaleFactor`), so that multiplying them by the scale factor gives physical screen pixels.

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One display as the enumeration reports it.
struct DisplayRecord {
  QString id;
  QString name;
  QSizeF size;                             // the whole display
  std::optional<QPointF> visiblePosition;  // top-left corner of the usable area
  std::optional<QSizeF> visibleSize;       // size of the usable area
  std::optional<double> scaleFactor;

  bool operator==(const DisplayRecord&) const = default;
};

class DisplayService : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~DisplayService() override = default;
  virtual std::vector<DisplayRecord> getAllDisplays() const = 0;
  virtual DisplayRecord getPrimaryDisplay() const = 0;

 signals:
  // A display was added or removed, or one changed its geometry or scale.
  void displaysChanged();
};

// The displays of the running platform (Qt's screens).
std::unique_ptr<DisplayService> createDisplayService(QObject* parent = nullptr);
