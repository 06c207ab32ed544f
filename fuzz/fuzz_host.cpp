// Window 0's host handling frames from an authenticated window: whatever a window sends, the
// host answers or refuses it and goes on. The fuzzer's own executable stands in for the window
// process; the harness connects in its place with the known token.

#include "platform/ipc/frame.h"
#include "platform/ipc/host_messenger.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

const QByteArray token = "fuzz-token-fuzz-token-fuzz-token-fuzz-token-fuzz-token-fuzz-tok";
QCoreApplication* app = nullptr;
std::unique_ptr<HostMessenger> host;
std::unique_ptr<QLocalSocket> window;
QString self;

void spin(int rounds) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// A host with window 1 created, and our socket connected as that window.
bool connectAsWindow() {
  if (host && window && window->state() == QLocalSocket::ConnectedState) return true;
  window.reset();
  host = std::make_unique<HostMessenger>(self, nullptr, token);
  host->forwardChildOutput = false;
  host->onExit = [] {};
  host->setMethodHandler([](std::string, Json, int) -> QCoro::Task<> { co_return; });
  if (!host->listen()) return false;
  auto pending = host->createWindow("{}");  // never awaited to its end; the window is us
  window = std::make_unique<QLocalSocket>();
  window->connectToServer(host->socketPath());
  if (!window->waitForConnected(1000)) return false;
  window->write(encodeFrame({{"type", "hello"}, {"id", 1}, {"token", token.toStdString()}}));
  window->write(encodeFrame({{"type", "ready"}}));
  window->flush();
  spin(20);
  return window->state() == QLocalSocket::ConnectedState;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Started by the host as its sub-window: stay quiet until it ends us.
  if (*argc > 1 && std::string((*argv)[1]) == "multi_window") {
    ::pause();
    ::_exit(0);
  }
  silenceConsole();
  static int qtArgc = 1;
  static char* qtArgv[] = {(*argv)[0], nullptr};
  app = new QCoreApplication(qtArgc, qtArgv);
  self = QCoreApplication::applicationFilePath();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!connectAsWindow()) return 0;
  // Each input is one frame's body under a length that matches it. Byte streams that lose the
  // framing are the `frames` target's work; here a declared 2 GB frame would leave the host
  // skipping the rest of the run's input, and nothing after it would reach the host.
  if (size > maxFrameBytes) return 0;
  QByteArray frame(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(size), frame.data());
  frame.append(reinterpret_cast<const char*>(data), qsizetype(size));
  window->write(frame);
  window->flush();
  QElapsedTimer waited;
  waited.start();
  while (window->bytesToWrite() > 0 && waited.elapsed() < 1000) spin(1);
  spin(5);
  window->readAll();
  return 0;
}
