#pragma once
// The outputs of a Wayland compositor as displays: their names, their places and sizes in the
// compositor's logical space (xdg-output), their scales, in the order the compositor announced them;
// followed as outputs are plugged in, changed and unplugged.

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/displays.h"

class WaylandConnection;
class WaylandOutputs;
struct wl_callback;
struct wl_output;

struct WaylandOutput {
  WaylandOutputs* owner = nullptr;
  wl_output* output = nullptr;
  void* xdg = nullptr;          // zxdg_output_v1
  wl_callback* sync = nullptr;  // until the first events of an output plugged in later are in
  std::uint32_t global = 0;     // its name in the compositor's registry
  bool announced = false;       // its place and size are known
  bool gone = false;            // unplugged: never chosen again (kept for those that pointed at it)
  QString name;
  QString description;
  QPoint position;  // logical
  QSize size;       // logical
  int scale = 1;
};

class WaylandOutputs : public DisplayService {
  Q_OBJECT

 public:
  explicit WaylandOutputs(WaylandConnection& connection, QObject* parent = nullptr);
  ~WaylandOutputs() override;

  // The output whose area holds `point` (logical), else the first; null when there is none.
  const WaylandOutput* outputAt(QPointF point) const;

  // Positions and sizes are the compositor's logical pixels, which is what a layer surface is
  // placed in: no scale factor is given, so the placement does not scale them again.
  std::vector<DisplayRecord> getAllDisplays() const override;
  DisplayRecord getPrimaryDisplay() const override;

  struct Listener;

 private:
  void add(std::uint32_t global, std::uint32_t version);
  void remove(std::uint32_t global);
  void release(WaylandOutput& o);
  // The outputs in place: announced and not unplugged.
  std::vector<const WaylandOutput*> present() const;

  WaylandConnection& connection_;
  void* manager_ = nullptr;  // zxdg_output_manager_v1
  int watch_ = 0;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
};
