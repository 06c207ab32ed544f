#include "platform/wayland/wayland_keymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <string>

#include "core/log.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/xkb/xkb_layout.h"

namespace {

class WaylandKeyLayout final : public KeyLayoutSource {
 public:
  explicit WaylandKeyLayout(WaylandConnection& connection) : connection_(connection) {
    seat_ = static_cast<wl_seat*>(connection.bind(&wl_seat_interface, 5));
    if (seat_) wl_seat_add_listener(seat_, &seatListener, this);
  }

  ~WaylandKeyLayout() override {
    if (keyboard_) wl_keyboard_release(keyboard_);
    if (seat_) wl_seat_release(seat_);
  }

  // Two round trips: one for the seat's capabilities, one for the keymap of its keyboard.
  bool wait() {
    if (!seat_) return false;
    connection_.roundtrip();
    connection_.roundtrip();
    return true;
  }

  // Until the seat has a keyboard (one may be plugged in later), the system's default layout.
  const XkbLayout* layout() const override { return layout_ ? layout_.get() : fallback_.get(); }
  std::pair<int, int> repeat() const override { return repeat_; }

 private:
  static void capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !self->keyboard_) {
      self->keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
    }
    // A seat that loses its keyboard keeps the last layout: the helper reads the devices still.
  }

  static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* self = static_cast<WaylandKeyLayout*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
      void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        // The text ends with a NUL that xkbcommon does not want.
        std::string text(static_cast<const char*>(map), size);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        munmap(map, size);
        if (auto layout = XkbLayout::fromText(text))
          self->layout_ = std::move(layout);
        else
          logLine("The keymap of the Wayland seat could not be read");
      }
    }
    close(fd);
  }

  static void repeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    // Rate is in keys per second; 0 switches repeat off.
    static_cast<WaylandKeyLayout*>(data)->repeat_ = {delay, rate > 0 ? std::max(1, 1000 / rate) : 0};
  }

  static constexpr wl_seat_listener seatListener = {capabilities, [](void*, wl_seat*, const char*) {}};
  static constexpr wl_keyboard_listener keyboardListener = {
      keymap,
      [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
      [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
      [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
      // The modifiers and the group go only to the client with the keyboard focus, never ours.
      [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
      repeatInfo,
  };

  WaylandConnection& connection_;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  std::unique_ptr<XkbLayout> layout_;
  std::unique_ptr<XkbLayout> fallback_ = XkbLayout::fromNames();
  std::pair<int, int> repeat_{600, 40};
};

}  // namespace

std::unique_ptr<KeyLayoutSource> createWaylandKeyLayout(WaylandConnection& connection) {
  auto layout = std::make_unique<WaylandKeyLayout>(connection);
  if (!layout->wait()) return nullptr;
  connection.dispatchOnEventLoop();
  return layout;
}
