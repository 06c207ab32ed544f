#pragma once
// A private Xvfb for tests and benchmarks that inject input or change the keyboard layout, so
// they neither disturb nor see the input of other tests running on the shared server.

#include <string>
#include <sys/types.h>

class PrivateXServer {
 public:
  PrivateXServer() = default;
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer();

  // Starts Xvfb on a free display number (chosen by the server itself) and waits until it
  // accepts clients; false when it could not be started.
  bool start(const std::string& screen = "1920x1080x24");
  // ":N", once started.
  const std::string& display() const { return display_; }
  // Starts the server and points DISPLAY at it, for a process that is about to create its
  // QGuiApplication; ends the process with a message when the server cannot start.
  void startAndExport(const std::string& screen = "1920x1080x24");

 private:
  pid_t pid_ = -1;
  std::string display_;
};
