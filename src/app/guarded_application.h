#pragma once
// The application object of every window: no exception from an event handler, a slot or a timer
// ends the process, and a window that cannot open a display says so in one line and exits 1
// instead of aborting.

#include <QApplication>

#include <memory>

class GuardedApplication final : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Builds the application. Without a usable display it prints one console line and ends the
// process with exit status 1.
std::unique_ptr<GuardedApplication> startApplication(int& argc, char** argv);
