#pragma once
// Places the keystroke band on the display chosen in the settings, makes the window click-through at
// its first placement, and tells from pointer positions whether the pointer is over the band.

#include <QRectF>
#include <optional>
#include <string>

#include "cache.h"
#include "core/observable.h"
#include "platform/displays.h"

// What the placement needs of the overlay's own window.
class OverlayWindowHandle {
 public:
  virtual ~OverlayWindowHandle() = default;
  // The device pixel ratio of the window's view.
  virtual qreal devicePixelRatio() const = 0;
  // Sets the frame; `rect` × `devicePixelRatio` is the frame in physical screen pixels.
  virtual void setBounds(const QRectF& rect, qreal devicePixelRatio) = 0;
  // The frame in physical screen pixels: the coordinates of the pointer positions it is compared with.
  virtual QRectF bounds() const = 0;
  virtual void setIgnoreMouseEvents(bool ignore, bool forward) = 0;
};

// Height of the band in pixels of the display.
inline constexpr qreal bandHeight = 88;

// The band's frame on display `d` for the vertical alignment `verticalAlign` (0 top, 1 bottom), in
// pixels of a view whose device pixel ratio is `viewRatio`. The band keeps to the display's usable
// area (where panels leave room), as wide as it and anywhere from its top to its bottom.
QRectF bandBounds(const DisplayRecord& d, double verticalAlign, qreal viewRatio);

class KeyOverlayPlacement {
 public:
  KeyOverlayPlacement(const Observable<CacheState>& cacheState, DisplayService& displays, OverlayWindowHandle& window,
                      Observable<bool>& hoverSignal);

  // The display named by `key_stroke_display_number` (1-based), or the primary display when there is
  // only one or the number names no display (a display was unplugged): then one console line says so.
  DisplayRecord getSelectedDisplay();
  // Places the band.
  void updateWindow();
  // Sets hoverSignal from a pointer position in physical screen pixels.
  void onMouseMove(QPointF point);
  bool initOnce() const { return initOnce_; }

 private:
  const Observable<CacheState>& cacheState_;
  DisplayService& displays_;
  OverlayWindowHandle& window_;
  Observable<bool>& hoverSignal_;
  bool initOnce_ = true;
  std::optional<long long> reportedNumber_;  // the missing display last reported on the console
};
