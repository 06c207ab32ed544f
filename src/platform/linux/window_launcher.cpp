#include "platform/window_launcher.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Requests and reports are datagrams of one socket pair. A request is a list of NUL-separated
// fields (the process name, the descriptor's variable, the argument count, the arguments, the count
// of environment entries, then name and value of each), with the descriptor to hand on attached; a report is a
// line "S <pid> 0" (started), "F 0 <errno>" (failed to start) or "E <pid> <wait status>" (ended).

namespace {

constexpr std::size_t maxDatagram = 256 * 1024;

std::string encode(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& f : fields) {
    out += f;
    out += '\0';
  }
  return out;
}

std::vector<std::string> decode(const char* data, std::size_t size) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] == '\0') {
      fields.emplace_back(data + start, i - start);
      start = i + 1;
    }
  return fields;
}

bool sendWithFd(int channel, const std::string& bytes, int fd) {
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
  }
  ssize_t sent;
  do sent = ::sendmsg(channel, &message, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == ssize_t(bytes.size());
}

// One datagram and the descriptor that came with it (-1 when none); the datagram's size, 0 at the
// end of the channel, -1 on failure.
ssize_t receiveWithFd(int channel, std::vector<char>& buffer, int& fd) {
  fd = -1;
  iovec part{buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do got = ::recvmsg(channel, &message, 0);
  while (got < 0 && errno == EINTR);
  for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h))
    if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(h), sizeof(int));
  if (got > 0 && (message.msg_flags & MSG_TRUNC)) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    return -1;
  }
  return got;
}

void report(int channel, char kind, pid_t pid, int status) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%c %d %d", kind, int(pid), status);
  ::send(channel, line, std::size_t(n), MSG_NOSIGNAL);
}

// A request's arguments and environment, when it is well formed.
struct Request {
  std::string name;
  std::string fdVariable;
  std::vector<std::string> arguments;
  WindowLauncher::Environment environment;
};

bool parse(const std::vector<std::string>& fields, Request& out) {
  std::size_t at = 0;
  auto count = [&](std::size_t& n) {
    if (at >= fields.size()) return false;
    char* end = nullptr;
    n = std::strtoul(fields[at].c_str(), &end, 10);
    return *end == '\0' && !fields[at++].empty();
  };
  if (fields.size() < 2) return false;
  out.name = fields[at++];
  out.fdVariable = fields[at++];
  std::size_t arguments = 0, entries = 0;
  if (!count(arguments) || arguments > fields.size() - at) return false;
  out.arguments.assign(fields.begin() + long(at), fields.begin() + long(at + arguments));
  at += arguments;
  if (!count(entries) || entries > (fields.size() - at) / 2) return false;
  for (std::size_t i = 0; i < entries; ++i, at += 2) out.environment.emplace_back(fields[at], fields[at + 1]);
  return at == fields.size();
}

// The launcher: waits for requests from window 0 and forks one sub-window for each, and reports
// the end of each. Ends with window 0 (its end of the channel closes, or the kernel's parent-death
// signal). Returns only in a sub-window it forked, with that window's arguments.
std::vector<std::string> serve(int channel, pid_t windowZero) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != windowZero) ::_exit(0);  // window 0 ended before the line above
  ::prctl(PR_SET_NAME, "tappora-launch");
  const pid_t launcher = ::getpid();
  sigset_t childSignal, before;
  sigemptyset(&childSignal);
  sigaddset(&childSignal, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &childSignal, &before);
  const int ended = ::signalfd(-1, &childSignal, SFD_NONBLOCK | SFD_CLOEXEC);
  std::vector<char> buffer(maxDatagram);
  for (;;) {
    pollfd watched[2] = {{channel, POLLIN, 0}, {ended, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      ::_exit(1);
    }
    if (watched[1].revents & POLLIN) {
      signalfd_siginfo info;
      while (::read(ended, &info, sizeof info) == ssize_t(sizeof info)) {
      }
      int status = 0;
      pid_t pid;
      while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) report(channel, 'E', pid, status);
    }
    if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    int fd = -1;
    const ssize_t got = receiveWithFd(channel, buffer, fd);
    if (got == 0 || (got < 0 && errno != EAGAIN)) ::_exit(0);  // window 0 is gone
    Request request;
    if (got < 0 || !parse(decode(buffer.data(), std::size_t(got)), request)) {
      if (fd >= 0) ::close(fd);
      report(channel, 'F', 0, EINVAL);
      continue;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(channel);
      ::close(ended);
      ::sigprocmask(SIG_SETMASK, &before, nullptr);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != launcher) ::_exit(0);
      ::prctl(PR_SET_NAME, request.name.c_str());
      for (const auto& [name, value] : request.environment) ::setenv(name.c_str(), value.c_str(), 1);
      if (fd >= 0 && !request.fdVariable.empty()) ::setenv(request.fdVariable.c_str(), std::to_string(fd).c_str(), 1);
      return request.arguments;
    }
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (child > 0)
      report(channel, 'S', child, 0);
    else
      report(channel, 'F', 0, error);
  }
}

}  // namespace

WindowLauncher::Started WindowLauncher::start() {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return {};
  const pid_t windowZero = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pair[0]);
    ::close(pair[1]);
    return {};
  }
  if (pid == 0) {
    ::close(pair[0]);
    return {nullptr, serve(pair[1], windowZero)};
  }
  ::close(pair[1]);
  return {std::unique_ptr<WindowLauncher>(new WindowLauncher(pair[0], pid)), {}};
}

WindowLauncher::WindowLauncher(int channel, qint64 pid) : channel_(channel), pid_(pid) {}

WindowLauncher::~WindowLauncher() {
  delete notifier_;
  ::close(channel_);  // the launcher ends at the end of its channel
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_t(pid_), nullptr, WNOHANG) != 0) return;
    ::usleep(1000);
  }
}

qint64 WindowLauncher::launch(const std::string& name, const std::vector<std::string>& arguments,
                              const Environment& environment, int inheritedFd, const std::string& fdVariable) {
  watchEnds();
  std::vector<std::string> fields{name, fdVariable, std::to_string(arguments.size())};
  fields.insert(fields.end(), arguments.begin(), arguments.end());
  fields.push_back(std::to_string(environment.size()));
  for (const auto& [name, value] : environment) {
    fields.push_back(name);
    fields.push_back(value);
  }
  if (!sendWithFd(channel_, encode(fields), inheritedFd)) return -1;
  // The launcher answers as soon as it has forked.
  for (;;) {
    auto answer = std::find_if(reports_.begin(), reports_.end(), [](const Report& r) { return r.kind != 'E'; });
    if (answer != reports_.end()) {
      const Report r = *answer;
      reports_.erase(answer);
      return r.kind == 'S' ? r.pid : -1;
    }
    if (!read(5000)) return -1;
  }
}

void WindowLauncher::watchEnds() {
  // A notifier needs the toolkit's event loop: windows launched before it exists are watched from
  // the first call after.
  if (notifier_ || channel_ < 0 || !QCoreApplication::instance()) return;
  notifier_ = new QSocketNotifier(channel_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { read(0); });
}

bool WindowLauncher::waitForEnd(qint64 pid, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (std::find(endedPids_.begin(), endedPids_.end(), pid) != endedPids_.end()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read(int(left.count()))) return false;
  }
}

bool WindowLauncher::read(int ms) {
  if (channel_ < 0) return false;
  pollfd watched{channel_, POLLIN, 0};
  int ready;
  do ready = ::poll(&watched, 1, ms);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  bool any = false;
  char line[64];
  for (;;) {
    const ssize_t got = ::recv(channel_, line, sizeof line - 1, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    if (got == 0) {  // the launcher is gone: nothing more will be started here
      if (notifier_) notifier_->setEnabled(false);
      ::close(channel_);
      channel_ = -1;
      break;
    }
    line[got] = '\0';
    Report r{};
    long long pid = 0;
    if (std::sscanf(line, "%c %lld %d", &r.kind, &pid, &r.status) != 3) continue;
    r.pid = pid;
    any = true;
    if (r.kind == 'E') {
      // Told from the event loop, never from inside launch() or waitForEnd().
      if (endedReports_.empty()) QMetaObject::invokeMethod(this, &WindowLauncher::deliverEnded, Qt::QueuedConnection);
      endedReports_.push_back(r);
      endedPids_.push_back(r.pid);
    } else {
      reports_.push_back(r);
    }
  }
  return any;
}

void WindowLauncher::deliverEnded() {
  for (const Report& r : std::exchange(endedReports_, {})) {
    const bool crashed = WIFSIGNALED(r.status);
    emit ended(r.pid, crashed ? WTERMSIG(r.status) : WEXITSTATUS(r.status), crashed);
  }
}
