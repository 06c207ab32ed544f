#include "app/window_zero_start.h"

#include "app/launch_arguments.h"
#include "core/async.h"

#include <exception>

namespace {

std::string creationJson(const char* type) {
  Json object = Json::object();
  object["type"] = type;
  return object.dump();
}

}  // namespace

QCoro::Task<> createOverlays(CreateWindow create) {
  // Tasks start at once: both processes are on their way before the first await.
  QCoro::Task<int> mouse = create(creationJson(mouseOverlayType));
  QCoro::Task<int> keys = create(creationJson(keyOverlayType));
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
