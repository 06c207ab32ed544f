#pragma once
// The outputs of a Wayland compositor as displays: their names, their places and sizes in the
// compositor's logical space (xdg-output), their scales, in the order the compositor announced them.

#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "platform/displays.h"

class WaylandConnection;
struct wl_output;

struct WaylandOutput {
  wl_output* output = nullptr;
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

  const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return outputs_; }
  // The output whose area holds `point` (logical), else the first; null when there is none.
  const WaylandOutput* outputAt(QPointF point) const;

  // Positions and sizes are the compositor's logical pixels, which is what a layer surface is
  // placed in: no scale factor is given, so the placement does not scale them again.
  std::vector<DisplayRecord> getAllDisplays() const override;
  DisplayRecord getPrimaryDisplay() const override;

  struct Listener;

 private:
  void changed();
  WaylandConnection& connection_;
  void* manager_ = nullptr;  // zxdg_output_manager_v1
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  std::vector<void*> xdgOutputs_;
};
