// The window shape on X11: the owner of `_NET_WM_CM_S<screen>` is the compositing manager, XFixes
// reports each change of owner, and the SHAPE extension cuts the window's bounding region (its
// input region, empty for the overlays, stays as the toolkit set it).

#include "platform/window_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <vector>

// Last: its macros (None, Bool) would clash with the toolkit's headers.
#include <X11/Xlib.h>

namespace {

class X11WindowShape final : public WindowShape, public QAbstractNativeEventFilter {
 public:
  X11WindowShape(QWidget* window, xcb_connection_t* c, xcb_atom_t selection, uint8_t xfixesEvent)
      : window_(window), c_(c), selection_(selection), xfixesEvent_(xfixesEvent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    window_->installEventFilter(this);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_xfixes_select_selection_input(c_, root, selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr);
    setActive(owner && owner->owner == XCB_NONE);
    free(owner);
  }

  ~X11WindowShape() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return false;
    auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
    // Other windows of ours and the toolkit (the clipboard) watch selections too: never consume.
    if (notify->selection == selection_)
      setActive(notify->subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER || notify->owner == XCB_NONE);
    return false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A new native window (the toolkit makes one when some window flags change) starts whole.
    if (watched == window_ && event->type() == QEvent::WinIdChange) reapply();
    return false;
  }

  void apply(const std::optional<QRegion>& region) override {
    const auto wid = xcb_window_t(window_->internalWinId());
    if (!wid) return;
    if (!region) {
      xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, wid, 0, 0, XCB_PIXMAP_NONE);
    } else {
      rects_.clear();
      for (const QRect& r : *region)
        rects_.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
      // No rectangles at all: the window shows nothing.
      xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, wid, 0, 0,
                           uint32_t(rects_.size()), rects_.data());
    }
    xcb_flush(c_);
  }

 private:
  QWidget* window_;
  xcb_connection_t* c_;
  xcb_atom_t selection_;
  uint8_t xfixesEvent_;
  std::vector<xcb_rectangle_t> rects_;
};

}  // namespace

std::unique_ptr<WindowShape> createWindowShape(QWidget* window) {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return std::make_unique<WindowShape>();
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !x11->display()) return std::make_unique<WindowShape>();
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!shape || !shape->present || !xfixes || !xfixes->present) return std::make_unique<WindowShape>();
  free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x11->display()));
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(name.size()), name.constData()), nullptr);
  if (!atom) return std::make_unique<WindowShape>();
  const xcb_atom_t selection = atom->atom;
  free(atom);
  return std::make_unique<X11WindowShape>(window, c, selection, xfixes->first_event);
}
