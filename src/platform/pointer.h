#pragma once
// Where the mouse pointer is on the desktop, read on demand, in physical screen pixels.

#include <QPoint>

#include <memory>
#include <optional>

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // The pointer's position, or nothing when it cannot be read right now.
  virtual std::optional<QPoint> position() = 0;
};

// Through the toolkit: works on every platform, but costs a round trip through Qt's own
// connection and converts from logical pixels.
class QtPointerSource final : public PointerSource {
 public:
  std::optional<QPoint> position() override;
};

// The cheapest source for the running platform.
std::unique_ptr<PointerSource> createPointerSource();
