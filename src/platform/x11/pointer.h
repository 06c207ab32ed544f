#pragma once
// The pointer position straight from the X server, on a connection of its own so that a query
// never waits behind the toolkit's traffic (about 7 µs against 74 µs through Qt).

#include "platform/pointer.h"

#include <QString>

typedef struct _XDisplay Display;

class X11PointerSource final : public PointerSource {
 public:
  // Opens a connection to `displayName` (empty: $DISPLAY).
  explicit X11PointerSource(const QString& displayName = {});
  ~X11PointerSource() override;
  X11PointerSource(const X11PointerSource&) = delete;
  X11PointerSource& operator=(const X11PointerSource&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  std::optional<QPoint> position() override;

 private:
  Display* display_ = nullptr;
  unsigned long root_ = 0;
};
