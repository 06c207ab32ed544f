#pragma once
// Window 2: the keystroke overlay's message handling and settings intake.

#include "cache.h"
#include "core/observable.h"
#include "key_overlay/sound_handler_interface.h"
#include "platform/multi_window.h"
#include "platform/window_controller.h"

#include <QPointF>

#include <functional>

class KeyOverlayMessages {
 public:
  struct Deps {
    WindowMessenger& messenger;
    WindowController& controller;
    Observable<CacheState>& cacheState;
    SoundHandlerInterface& soundHandler;
    // Sets the hover state from a pointer position in screen pixels.
    std::function<void(QPointF)> onMouseMove;
  };
  explicit KeyOverlayMessages(Deps deps) : deps_(std::move(deps)) {}

  QCoro::Task<> _multiWindowHandler(std::string method, Json arguments, int fromWindowId);

  // Whether a new settings record asks for the sound pack to be (re)loaded.
  static bool mustReloadSounds(bool firstDocument, const CacheState& previous, const CacheState& next);

 private:
  void receiveSettings(const Json& arguments);

  Deps deps_;
  bool firstDocument_ = true;
};

// Decodes a "receive_sync_settings" argument list; prints a console line and returns nothing
// when it is not a list holding one decodable document.
std::optional<CacheState> decodeSettingsArguments(const Json& arguments, int windowId);
