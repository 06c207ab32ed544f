#pragma once
// Starts the sub-windows as copies of window 0 made before it started its toolkit, rather than as
// new runs of the executable. Window 0 forks a small launcher at the very start of `main`; for each
// sub-window the launcher forks again, and that copy goes on through `main` with the sub-window's
// launch arguments. A window made so does not load and link the executable's libraries again (about
// 50 ms of CPU per window on our machines, the largest part of an overlay's start), and it shares
// their relocated pages with window 0 instead of holding a copy of its own.

#include <QObject>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

class WindowLauncher : public QObject {
  Q_OBJECT
 public:
  // Where start() returns: in window 0 with its launcher, or in a sub-window that the launcher made,
  // with that window's launch arguments.
  struct Started {
    std::unique_ptr<WindowLauncher> launcher;     // window 0; null when no launcher could be made
    std::vector<std::string> subWindowArguments;  // a sub-window: "multi_window", its id, its object
  };
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Forks the launcher. Call it before the process starts a thread or opens anything but the
  // standard streams: every sub-window starts from the state this process is in now.
  static Started start();

  ~WindowLauncher() override;

  // Starts a sub-window named `name` (what process listings show; the command line stays window
  // 0's) with `arguments`, `environment` added to ours at the time of start(), and `inheritedFd`
  // (when not -1) open in it under the number that the variable `fdVariable` names. The new
  // process's id, or -1 when the launcher is gone or could not start it.
  qint64 launch(const std::string& name, const std::vector<std::string>& arguments, const Environment& environment,
                int inheritedFd, const std::string& fdVariable);
  // Reports the ends of sub-windows through ended() from the event loop on; launch() does this
  // itself once the toolkit runs.
  void watchEnds();
  // Waits up to `ms` for `pid`, started here, to end; true when it has.
  bool waitForEnd(qint64 pid, int ms);
  // The launcher's own process id.
  qint64 processId() const { return pid_; }

 signals:
  // A sub-window started here has ended: its exit code, or the signal that ended it.
  void ended(qint64 pid, int exitCode, bool crashed);

 private:
  WindowLauncher(int channel, qint64 pid);
  struct Report {
    char kind;  // 'S' started, 'F' failed to start, 'E' ended
    qint64 pid;
    int status;
  };
  // Reads what the launcher reported; waits up to `ms` for the first report (0: none waiting).
  bool read(int ms);
  void deliverEnded();

  int channel_;
  qint64 pid_;
  QSocketNotifier* notifier_ = nullptr;
  std::vector<Report> reports_;       // start reports not taken yet
  std::vector<Report> endedReports_;  // end reports not delivered yet
  std::vector<qint64> endedPids_;     // every sub-window seen to end
};
