#include "app/guarded_application.h"

#include "core/guard.h"
#include "core/log.h"

#include <string>
#include <unistd.h>
#include <vector>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportUncaught("An event handler failed");
    return false;
  }
}

namespace {

std::vector<std::pair<QtMsgType, std::string>>* startupMessages = nullptr;

// While the platform starts, Qt's own messages are held back: when it cannot start they would
// only bury the one line that says why, and a fatal message would abort the process.
void holdStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    if (startupMessages) startupMessages->emplace_back(type, message.toStdString());
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  std::string line;
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qgetenv("QT_QPA_PLATFORM") != "xcb")
    line = "Tappora could not start its display platform: " + message.section('\n', 0, 0).toStdString();
  else if (display.isEmpty())
    line = "Tappora needs an X display, but DISPLAY is not set";
  else
    line = "Tappora could not open the X display \"" + display.toStdString() + "\"";
  logLine(line);
  ::_exit(1);
}

}  // namespace

std::unique_ptr<GuardedApplication> startApplication(int& argc, char** argv) {
  std::vector<std::pair<QtMsgType, std::string>> held;
  startupMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(holdStartupMessage);
  auto app = std::make_unique<GuardedApplication>(argc, argv);
  qInstallMessageHandler(previous);
  startupMessages = nullptr;
  // It started after all: what Qt said on the way is still worth seeing.
  for (const auto& [type, text] : held) {
    if (type == QtWarningMsg || type == QtCriticalMsg) logWarning(text);
  }
  return app;
}
