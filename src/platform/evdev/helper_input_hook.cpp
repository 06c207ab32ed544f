#include "platform/evdev/helper_input_hook.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <deque>
#include <vector>

#include "core/log.h"
#include "core/timer_source.h"
#include "platform/evdev/input_records.h"
#include "platform/held_keys.h"
#include "platform/linux/arrival_watch.h"
#include "platform/xkb/xkb_layout.h"

extern char** environ;

namespace {

// The kernel's key numbers are evdev keycodes less 8.
constexpr int evdevOffset = 8;

// pkexec's own exit statuses: the user dismissed the dialog or was not authorised (126), or
// authentication failed (127).
constexpr int pkexecDismissed = 126;
constexpr int pkexecFailed = 127;

bool someDeviceReadable(const QString& dir) {
  const QStringList nodes = QDir(dir).entryList({QStringLiteral("event*")}, QDir::System);
  if (nodes.isEmpty()) return true;  // nothing to read: nothing to ask for either
  for (const QString& node : nodes)
    if (::access(QFile::encodeName(dir + QLatin1Char('/') + node).constData(), R_OK) == 0) return true;
  return false;
}

class FixedKeyLayout final : public KeyLayoutSource {
 public:
  explicit FixedKeyLayout(std::unique_ptr<XkbLayout> layout) : layout_(std::move(layout)) {}
  const XkbLayout* layout() const override { return layout_.get(); }

 private:
  std::unique_ptr<XkbLayout> layout_;
};

class HelperInputHook final : public InputHook {
 public:
  HelperInputHook(std::optional<QStringList> command, KeyLayoutSource& layout,
                  std::function<void(InputAccess)> onAccess, TimerSource* timers)
      : command_(std::move(command)), layout_(layout), onAccess_(std::move(onAccess)), held_(timers) {}

  ~HelperInputHook() override {
    inputWatch_.reset();
    held_.stopRepeat();
    notifier_.reset();
    if (output_ >= 0) ::close(output_);
    // Closing its input ends the helper, even one running as root through pkexec.
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) reap(true);
  }

  bool initialize() override {
    if (output_ >= 0) return true;
    if (!command_ || command_->isEmpty()) {
      setAccess(command_ ? InputAccess::missing : InputAccess::denied);
      return false;
    }
    if (!spawn(*command_)) {
      setAccess(InputAccess::missing);
      return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(output_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readRecords(); });
    return true;
  }

  void addKeyListener(std::function<void(const KeyEvent&)> listener) override {
    keyListeners_.push_back(std::move(listener));
  }
  void addMouseListener(std::function<void(const MouseEvent&)> listener) override {
    mouseListeners_.push_back(std::move(listener));
  }

  void watchInput(std::function<void()> onInput) override {
    inputWatch_.reset();
    if (onInput && output_ >= 0) inputWatch_ = std::make_unique<ArrivalWatch>(output_, std::move(onInput));
  }

 private:
  bool spawn(const QStringList& command) {
    int toHelper[2];
    int fromHelper[2];
    if (pipe2(toHelper, O_CLOEXEC) != 0) return false;
    if (pipe2(fromHelper, O_CLOEXEC) != 0) {
      ::close(toHelper[0]);
      ::close(toHelper[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromHelper[1], STDOUT_FILENO);
    std::vector<QByteArray> args;
    for (const QString& a : command) args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toHelper[0]);
    ::close(fromHelper[1]);
    if (rc != 0) {
      ::close(toHelper[1]);
      ::close(fromHelper[0]);
      logLine("The input helper could not be started: " + args[0].toStdString());
      return false;
    }
    pid_ = pid;
    input_ = toHelper[1];
    output_ = fromHelper[0];
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  void readRecords() {
    unsigned char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.feed(buffer, static_cast<std::size_t>(n), [this](const input_records::Record& r) { take(r); });
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      helperEnded();
      return;
    }
  }

  void helperEnded() {
    notifier_.reset();
    inputWatch_.reset();
    ::close(output_);
    output_ = -1;
    const int status = reap(false);
    // Keys held when the helper went would otherwise stay on show.
    releaseAll();
    if (status == pkexecDismissed || status == pkexecFailed) {
      logLine("Permission to read the input devices was not given");
      setAccess(InputAccess::denied);
    } else {
      logLine("The input helper ended (status " + std::to_string(status) + ")");
      if (access_ != InputAccess::reading) setAccess(InputAccess::denied);
    }
  }

  // The helper's exit status once it ended (it has closed its output, or its input was closed);
  // -1 when it has not within half a second. With `force` one that has not is made to.
  int reap(bool force) {
    int status = 0;
    pid_t done = 0;
    for (int tries = 0; tries < 50 && done == 0; ++tries) {
      done = waitpid(pid_, &status, WNOHANG);
      if (done == 0) usleep(10000);
    }
    if (done == 0 && force) {
      // Our own child; a helper that pkexec made root ignores this, but it ends on its closed input.
      ::kill(pid_, SIGTERM);
      done = waitpid(pid_, &status, 0);
    }
    if (done <= 0) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void setAccess(InputAccess access) {
    if (access == access_) return;
    access_ = access;
    if (onAccess_) onAccess_(access);
  }

  void take(const input_records::Record& r) {
    switch (r.kind) {
      case input_records::Kind::key:
        if (r.value)
          keyPressed(r.code + evdevOffset);
        else
          keyReleased(r.code + evdevOffset);
        break;
      case input_records::Kind::button:
        buttonEvent(r.code, r.value != 0);
        break;
      case input_records::Kind::devices:
        if (r.value & input_records::deviceMissed) logLine("A new input device could not be opened");
        setAccess(r.code == 0 && (r.value & input_records::deviceDenied) ? InputAccess::denied : InputAccess::reading);
        break;
    }
  }

  // The layout switches typed so far, on the keymap in force; a new keymap keeps the locked group.
  XkbGroupState* groups(const XkbLayout& layout) {
    if (!groups_ || !groups_->follows(layout))
      groups_ = std::make_unique<XkbGroupState>(layout, groups_ ? groups_->lockedGroup() : 0);
    return groups_.get();
  }

  void keyPressed(int keycode) {
    held_.stopRepeat();
    const XkbLayout* layout = layout_.layout();
    if (!layout) return;
    // The key is named in the group chosen before it; a switch takes effect from the next key.
    XkbGroupState* state = groups(*layout);
    const int group = state->group();
    state->key(keycode, true);
    const std::optional<Key> key = layout->key(keycode, group);
    if (!key) return;
    const auto [delay, interval] = layout_.repeat();
    std::optional<HeldKeys::Repeat> repeat;
    if (interval > 0 && layout->repeats(keycode))
      repeat = HeldKeys::Repeat{std::chrono::milliseconds(delay), std::chrono::milliseconds(interval)};
    held_.press(keycode, *key, repeat, [this](Key k) { deliverKey(KeyEvent::Type::down, k); });
    deliverKey(KeyEvent::Type::down, *key, layout->isAltGraph(keycode, group));
  }

  void keyReleased(int keycode) {
    if (const XkbLayout* layout = layout_.layout()) groups(*layout)->key(keycode, false);
    if (const std::optional<Key> key = held_.release(keycode)) deliverKey(KeyEvent::Type::up, *key);
  }

  void releaseAll() {
    // What held keys chose ends with them; the locked group stays.
    if (groups_) groups_->releaseKeys();
    for (const Key key : held_.releaseAll()) deliverKey(KeyEvent::Type::up, key);
    for (std::size_t i = 0; i < buttonsDown_.size(); ++i)
      if (buttonsDown_[i]) buttonEvent(static_cast<std::uint16_t>(0x110 + i), false);
  }

  void buttonEvent(std::uint16_t code, bool down) {
    // The kernel numbers them left, right, middle from BTN_LEFT on.
    const std::size_t index = code - 0x110u;
    if (index >= buttonsDown_.size() || buttonsDown_[index] == down) return;
    buttonsDown_[index] = down;
    static constexpr MouseButton buttons[] = {MouseButton::left, MouseButton::right, MouseButton::middle};
    MouseEvent event{down ? MouseEvent::Kind::buttonDown : MouseEvent::Kind::buttonUp};
    event.button = buttons[index];
    for (std::size_t i = 0; i < mouseListeners_.size(); ++i) mouseListeners_[i](event);
  }

  void deliverKey(KeyEvent::Type type, Key key, bool altGraph = false) {
    const KeyEvent event{type, key, altGraph};
    for (std::size_t i = 0; i < keyListeners_.size(); ++i) keyListeners_[i](event);
  }

  std::optional<QStringList> command_;
  KeyLayoutSource& layout_;
  std::function<void(InputAccess)> onAccess_;
  InputAccess access_ = InputAccess::starting;

  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<ArrivalWatch> inputWatch_;
  input_records::Decoder decoder_;

  HeldKeys held_;
  std::unique_ptr<XkbGroupState> groups_;
  std::array<bool, 3> buttonsDown_{};

  std::deque<std::function<void(const KeyEvent&)>> keyListeners_;
  std::deque<std::function<void(const MouseEvent&)>> mouseListeners_;
};

}  // namespace

std::optional<QStringList> helperCommand(const HelperProbe& probe) {
  if (probe.helper.isEmpty()) return QStringList{};
  if (!probe.recordedEvents.isEmpty())
    return QStringList{probe.helper, QStringLiteral("--events"), probe.recordedEvents};
  if (probe.devicesReadable) return QStringList{probe.helper};
  // pkexec runs only the helper its action names, where the package put it.
  if (!probe.pkexec.isEmpty() && probe.actionInstalled && !probe.installedHelper.isEmpty() &&
      QFileInfo(probe.helper).canonicalFilePath() == QFileInfo(probe.installedHelper).canonicalFilePath())
    return QStringList{probe.pkexec, probe.installedHelper};
  return std::nullopt;
}

HelperProbe probeHelper(const QString& executableDir) {
  HelperProbe probe;
  for (const QString& candidate : {executableDir + QStringLiteral("/tappora-input"),
                                   executableDir + QStringLiteral("/../libexec/tappora-input")}) {
    if (QFileInfo(candidate).isExecutable()) {
      probe.helper = QFileInfo(candidate).absoluteFilePath();
      break;
    }
  }
  probe.installedHelper = QStringLiteral(TAPPORA_HELPER_INSTALL_PATH);
  probe.devicesReadable = someDeviceReadable(QStringLiteral("/dev/input"));
  probe.pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
  probe.actionInstalled = QFileInfo::exists(QStringLiteral(TAPPORA_POLKIT_ACTION_PATH));
  probe.recordedEvents = qEnvironmentVariable("TAPPORA_INPUT_EVENTS");
  return probe;
}

bool isWaylandSession() {
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland";
}

std::unique_ptr<KeyLayoutSource> fixedKeyLayout(std::unique_ptr<XkbLayout> layout) {
  if (!layout) layout = XkbLayout::fromNames();
  return std::make_unique<FixedKeyLayout>(std::move(layout));
}

std::unique_ptr<InputHook> createRelayedInputHook() {
  class RelayedInputHook final : public InputHook {
   public:
    bool initialize() override { return true; }
    void addKeyListener(std::function<void(const KeyEvent&)>) override {}
    void addMouseListener(std::function<void(const MouseEvent&)>) override {}
  };
  return std::make_unique<RelayedInputHook>();
}

std::unique_ptr<InputHook> createHelperInputHook(std::optional<QStringList> command, KeyLayoutSource& layout,
                                                 std::function<void(InputAccess)> onAccess, TimerSource* timers) {
  return std::make_unique<HelperInputHook>(std::move(command), layout, std::move(onAccess), timers);
}
