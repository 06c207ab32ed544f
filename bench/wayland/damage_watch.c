// Prints, for every frame in which the compositor's first output changed, the moment the copy of
// that frame was ready (CLOCK_MONOTONIC, milliseconds) and the damaged rectangles:
//   <ms> <x> <y> <width> <height>
// It copies with damage (wlr-screencopy version 2): each copy waits until the output changed.

#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "screencopy-client-protocol.h"

static struct wl_shm* shm;
static struct wl_output* output;
static struct zwlr_screencopy_manager_v1* manager;
static struct wl_buffer* buffer;
static int done, failed;
static unsigned damage[64][4];
static int damaged;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  if (strcmp(interface, wl_shm_interface.name) == 0)
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, wl_output_interface.name) == 0 && !output)
    output = wl_registry_bind(registry, name, &wl_output_interface, 1);
  else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && version >= 2)
    manager = wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 2);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void on_buffer(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
                      uint32_t height, uint32_t stride) {
  (void)data;
  if (!buffer) {
    const size_t size = (size_t)stride * height;
    const int fd = memfd_create("copy", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0) {
      failed = 1;
      return;
    }
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    buffer = wl_shm_pool_create_buffer(pool, 0, (int32_t)width, (int32_t)height, (int32_t)stride, format);
    wl_shm_pool_destroy(pool);
    close(fd);
  }
  zwlr_screencopy_frame_v1_copy_with_damage(frame, buffer);
}
static void on_flags(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t flags) {
  (void)data;
  (void)frame;
  (void)flags;
}
static void on_ready(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t hi, uint32_t lo, uint32_t ns) {
  (void)data;
  (void)frame;
  (void)hi;
  (void)lo;
  (void)ns;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double ms = (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
  for (int i = 0; i < damaged; ++i)
    printf("%.3f %u %u %u %u\n", ms, damage[i][0], damage[i][1], damage[i][2], damage[i][3]);
  fflush(stdout);
  done = 1;
}
static void on_failed(void* data, struct zwlr_screencopy_frame_v1* frame) {
  (void)data;
  (void)frame;
  failed = 1;
}
static void on_damage(void* data, struct zwlr_screencopy_frame_v1* frame, uint32_t x, uint32_t y, uint32_t w,
                      uint32_t h) {
  (void)data;
  (void)frame;
  if (damaged < 64) {
    damage[damaged][0] = x;
    damage[damaged][1] = y;
    damage[damaged][2] = w;
    damage[damaged][3] = h;
    ++damaged;
  }
}
static const struct zwlr_screencopy_frame_v1_listener frame_listener = {on_buffer, on_flags, on_ready, on_failed,
                                                                       on_damage};

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) return 1;
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!shm || !output || !manager) return 2;
  printf("ready\n");
  fflush(stdout);
  while (!failed) {
    done = 0;
    damaged = 0;
    struct zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output(manager, 0, output);
    zwlr_screencopy_frame_v1_add_listener(frame, &frame_listener, NULL);
    while (!done && !failed && wl_display_dispatch(display) >= 0) {
    }
    zwlr_screencopy_frame_v1_destroy(frame);
  }
  return 3;
}
