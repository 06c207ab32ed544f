#include "app/window_zero_start.h"

#include "app/launch_arguments.h"
#include "core/async.h"

#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace {

std::string creationJson(const char* type) {
  Json object = Json::object();
  object["type"] = type;
  return object.dump();
}

}  // namespace

std::vector<std::pair<int, std::string>> overlayWindows() {
  return {{mouseOverlayWindowId, creationJson(mouseOverlayType)}, {keyOverlayWindowId, creationJson(keyOverlayType)}};
}

QCoro::Task<> createOverlays(CreateWindow create) {
  // Tasks start at once: both processes are on their way before the first await.
  const auto windows = overlayWindows();
  QCoro::Task<int> mouse = create(windows[0].second);
  QCoro::Task<int> keys = create(windows[1].second);
  std::exception_ptr failed;
  try {
    co_await std::move(mouse);
  } catch (...) {
    failed = std::current_exception();
  }
  co_await std::move(keys);
  if (failed) std::rethrow_exception(failed);
}

void startWindowZero(CreateWindow create, SettingsApp& settings) {
  fireAndForget(createOverlays(std::move(create)), "Creating the overlay windows failed");
  fireAndForget(settings.runSettingsApp(), "The settings window could not start");
}

EarlyStart::Overlay::Overlay(int id, std::string json, qint64 pid, int tokenFd)
    : id(id), json(std::move(json)), pid(pid), tokenFd(tokenFd) {}

EarlyStart::Overlay::Overlay(Overlay&& other) noexcept
    : id(other.id), json(std::move(other.json)), pid(other.pid), tokenFd(std::exchange(other.tokenFd, -1)) {}

EarlyStart::Overlay::~Overlay() {
  if (tokenFd >= 0) ::close(tokenFd);
}

EarlyStart startEarly(std::vector<std::string>& subWindowArguments) {
  EarlyStart early;
  WindowLauncher::Started started = WindowLauncher::start();
  if (!started.launcher) {
    subWindowArguments = std::move(started.subWindowArguments);
    return early;
  }
  early.launcher = std::move(started.launcher);
  early.address = HostMessenger::newAddress();
  // Without a display named, window 0 ends at once with one line saying so: overlays started now
  // would each say it too.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return early;
  for (const auto& [id, json] : overlayWindows()) {
    int tokenFd = -1;
    const qint64 pid = HostMessenger::launchEarlyWindow(*early.launcher, id, json, early.address.socketPath, tokenFd);
    if (pid <= 0) break;  // the host starts what is missing when asked for it
    early.overlays.emplace_back(id, json, pid, tokenFd);
  }
  return early;
}

bool takeOverEarlyStart(EarlyStart& early, HostMessenger& host) {
  if (early.launcher) host.useLauncher(early.launcher.get());
  for (EarlyStart::Overlay& o : early.overlays)
    host.adoptEarlyWindow(o.id, o.json, o.pid, std::exchange(o.tokenFd, -1));
  return early.address.socketPath.isEmpty() ? host.listen() : host.listen(early.address.socketPath);
}
