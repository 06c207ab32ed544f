#pragma once
// The multi-window host as one window sees it: its id, its single message handler, and named
// messages to other windows by id. Each window is its own process; window 0 hosts the others.

#include "core/json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A send that did not complete: unknown or vanished target, a target handler that failed, or a
// broken connection to the host.
class MessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs one incoming message; the sender's await completes when the returned task finishes.
using MessageHandler = std::function<QCoro::Task<>(std::string method, Json arguments, int fromWindowId)>;

class WindowMessenger {
 public:
  virtual ~WindowMessenger() = default;
  virtual int windowId() const = 0;
  // Installs this window's one handler (an empty function removes it). Messages that arrived
  // before a handler was installed are held and delivered once it is.
  virtual void setMethodHandler(MessageHandler handler) = 0;
  // Sends `method` with `arguments` (null, or a list of texts or numbers) to a window and
  // completes when the target's handler has finished. Throws MessageError on failure.
  virtual QCoro::Task<> invokeMethod(int targetWindowId, std::string method, Json arguments = nullptr) = 0;
  // Sub-window ids in creation order.
  virtual QCoro::Task<std::vector<int>> getAllSubWindowIds() = 0;
  // Ends every window of the application, this one included, with exit code 0.
  virtual void exitApplication() = 0;
};

// The fixed window ids.
inline constexpr int settingsWindowId = 0;
inline constexpr int mouseOverlayWindowId = 1;
inline constexpr int keyOverlayWindowId = 2;
