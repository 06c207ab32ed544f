// The window presenter on X11: two shared-memory images the size of the window, painted in turn
// and put with MIT-SHM on the toolkit's own connection (so the puts stay in order with the
// toolkit's requests). The server reports when it has read an image; the image is painted again
// only after that report, and only when the report has not come yet (the event loop was busy) does
// the presenter wait for the server.

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cmath>

#include "core/log.h"
#include "platform/window_presenter.h"
#include "platform/window_shape.h"

namespace {

class ShmImage {
 public:
  ShmImage() = default;
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;
  ~ShmImage() { release(); }

  // A segment of `size` pixels attached to the server; false (and nothing held) when that failed.
  bool allocate(xcb_connection_t* c, QSize size) {
    release();
    const std::size_t bytes = std::size_t(size.width()) * size.height() * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* data = shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, false));
    // Gone from the system once both sides detach.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
      free(error);
      shmdt(data);
      return false;
    }
    c_ = c;
    seg_ = seg;
    data_ = static_cast<uchar*>(data);
    image_ = QImage(data_, size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
    busy_ = false;
    return true;
  }

  void release() {
    if (!data_) return;
    xcb_shm_detach(c_, seg_);
    xcb_flush(c_);
    image_ = {};
    shmdt(data_);
    data_ = nullptr;
  }

  QImage& image() { return image_; }
  xcb_shm_seg_t segment() const { return seg_; }
  bool busy() const { return busy_; }

  // `rect` of the image to `window`, with a report when the server has read it.
  uint16_t put(xcb_window_t window, xcb_gcontext_t gc, QRect rect) {
    const xcb_void_cookie_t cookie =
        xcb_shm_put_image(c_, window, gc, uint16_t(image_.width()), uint16_t(image_.height()), int16_t(rect.x()),
                          int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), int16_t(rect.x()),
                          int16_t(rect.y()), 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, seg_, 0);
    sequence_ = uint16_t(cookie.sequence);
    busy_ = true;
    return sequence_;
  }
  // A completion report; reports of earlier puts of the same image are ignored.
  void completed(uint16_t sequence) {
    if (sequence == sequence_) busy_ = false;
  }
  void markRead() { busy_ = false; }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_shm_seg_t seg_ = 0;
  uchar* data_ = nullptr;
  QImage image_;
  uint16_t sequence_ = 0;
  bool busy_ = false;
};

// Whether `window` can take 32-bit premultiplied ARGB pixels as they are in memory.
bool takesArgb32(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  bool ok = false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (geometry && attributes && geometry->depth == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
    for (auto s = xcb_setup_roots_iterator(setup); s.rem && !ok; xcb_screen_next(&s))
      for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && !ok; xcb_depth_next(&d)) {
        if (d.data->depth != 32) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
          if (v.data->visual_id == attributes->visual) {
            ok = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                 v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
            break;
          }
      }
    bool bits32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == 32) bits32 = f.data->bits_per_pixel == 32;
    ok = ok && bits32;
  }
  free(geometry);
  free(attributes);
  return ok;
}

class ShmPresenter final : public QObject, public WindowPresenter, public QAbstractNativeEventFilter {
 public:
  ShmPresenter(QWidget* window, WindowShape* shape, xcb_connection_t* c, uint8_t completionEvent)
      : window_(window), shape_(shape), c_(c), completionEvent_(completionEvent), wid_(xcb_window_t(window->winId())) {
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, wid_, 0, nullptr);
    window->windowHandle()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  ~ShmPresenter() override {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (auto& image : images_) image.release();
    xcb_free_gc(c_, gc_);
    xcb_flush(c_);
  }

  bool present(const QRect& rect, const std::function<void(QPainter&)>& paint) override {
    const qreal dpr = window_->devicePixelRatioF();
    // The window may have been made anew (its native window id changes with it).
    if (failed_ || dpr != std::floor(dpr) || xcb_window_t(window_->internalWinId()) != wid_) return false;
    const QRect logical = rect & window_->rect();
    if (logical.isEmpty()) return true;
    const QRect device(logical.topLeft() * int(dpr), logical.size() * int(dpr));
    ShmImage& image = images_[next_];
    const QSize needed = (window_->size() * int(dpr)).expandedTo(QSize(device.right() + 1, device.bottom() + 1));
    if (image.image().isNull() || image.image().width() < needed.width() || image.image().height() < needed.height()) {
      if (!image.allocate(c_, needed)) {
        failed_ = true;
        logWarning("shared-memory images for the window failed; it paints through the toolkit");
        return false;
      }
    }
    if (image.busy()) {
      // The server has not said it read this image yet: a round trip makes sure it has.
      free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
      for (auto& i : images_) i.markRead();
    }
    if (image.image().devicePixelRatio() != dpr) image.image().setDevicePixelRatio(dpr);
    {
      QPainter p(&image.image());
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(logical, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.setClipRect(logical);
      paint(p);
    }
    // A window that is cut grows its shape before the pixels arrive, or they would be cut off.
    if (shape_) shape_->painted(image.image(), device);
    const uint16_t sequence = image.put(wid_, gc_, device);
    recentPuts_[presented_ % recentPuts_.size()] = {sequence, device};
    xcb_flush(c_);
    next_ = 1 - next_;
    ++presented_;
    return true;
  }

  int presented() const override { return presented_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_EXPOSE) return coveredExpose(reinterpret_cast<xcb_expose_event_t*>(event));
    if ((event->response_type & 0x7f) != completionEvent_) return false;
    auto* done = reinterpret_cast<xcb_shm_completion_event_t*>(event);
    for (auto& image : images_)
      if (!image.image().isNull() && image.segment() == done->shmseg) {
        image.completed(done->sequence);
        return true;
      }
    return false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The toolkit shows its backing store on an expose without painting, and that store has not
    // seen what was put here: have it paint the whole window first.
    if (event->type() == QEvent::Expose && watched == window_->windowHandle()) window_->update();
    return false;
  }

 private:
  // Whether `event` shows a part of the window that a put made after it covers already: a cut
  // window that grows is exposed where the paint that grew it lands next. Such an expose is
  // dropped rather than repainting the whole window through the toolkit. The last expose of a
  // series still reaches the toolkit when an earlier one did, so that it sees its series end.
  bool coveredExpose(const xcb_expose_event_t* event) {
    if (event->window != wid_) return false;
    const QRect exposed(event->x, event->y, event->width, event->height);
    bool covered = false;
    for (const Put& put : recentPuts_)
      covered = covered || (int16_t(put.sequence - event->sequence) > 0 && put.rect.contains(exposed));
    if (covered && event->count == 0 && passedInSeries_) covered = false;
    passedInSeries_ = event->count != 0 && (passedInSeries_ || !covered);
    return covered;
  }

  struct Put {
    uint16_t sequence = 0;
    QRect rect;
  };

  QWidget* window_;
  WindowShape* shape_;
  xcb_connection_t* c_;
  uint8_t completionEvent_;
  xcb_window_t wid_;
  xcb_gcontext_t gc_ = 0;
  std::array<ShmImage, 2> images_;
  int next_ = 0;
  int presented_ = 0;
  bool failed_ = false;
  std::array<Put, 4> recentPuts_;
  bool passedInSeries_ = false;
};

}  // namespace

std::unique_ptr<WindowPresenter> createWindowPresenter(QWidget* window, WindowShape* shape) {
  // Other platforms may answer for X11 too (offscreen) without a connection of their own.
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The toolkit's own switch for machines where shared memory with the server misbehaves.
  if (!x11 || !window || !window->isWindow() || !window->windowHandle() ||
      qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
    return nullptr;
  xcb_connection_t* c = x11->connection();
  if (!c) return nullptr;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (!shm || !shm->present) return nullptr;
  if (!takesArgb32(c, xcb_window_t(window->winId()))) return nullptr;
  return std::make_unique<ShmPresenter>(window, shape, c, uint8_t(shm->first_event + XCB_SHM_COMPLETION));
}
