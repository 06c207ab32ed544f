#include "platform/ipc/local_listener.h"
#include "core/log.h"

#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
int openSpare() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
}  // namespace

LocalListener::LocalListener(QObject* parent) : QObject(parent) {}

LocalListener::~LocalListener() { close(); }

bool LocalListener::listen(const QString& path) {
  close();
  const QByteArray file = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (file.isEmpty() || static_cast<std::size_t>(file.size()) >= sizeof address.sun_path) {
    error_ = "socket path too long";
    return false;
  }
  std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  ::unlink(file.constData());
  // Only this user may connect: the socket is created without group or other permissions.
  const mode_t previous = ::umask(0077);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(previous);
  if (bound != 0 || ::listen(fd, 128) != 0) {
    error_ = std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  spare_ = openSpare();
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { acceptAll(); });
  return true;
}

void LocalListener::acceptAll() {
  for (;;) {
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client >= 0) {
      auto* socket = new QLocalSocket(this);
      if (!socket->setSocketDescriptor(client, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(client);
        delete socket;
        continue;
      }
      emit newConnection(socket);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
      // No descriptor left: use the spare one to take the newest connection and close it, so it
      // does not wake us again and again; the server itself stays.
      ::close(spare_);
      const int newest = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (newest >= 0) ::close(newest);
      spare_ = openSpare();
      ++dropped_;
      if (dropped_ == 1 || dropped_ % 100 == 0)
        logLine("Window host is out of file descriptors; dropped the newest connection (" + std::to_string(dropped_) +
                " so far)");
      if (newest >= 0 && spare_ >= 0) continue;
    }
    // Nothing can be accepted now: rest a moment rather than spin on a socket that stays readable.
    notifier_->setEnabled(false);
    QTimer::singleShot(100, this, [this] {
      if (!notifier_) return;
      if (spare_ < 0) spare_ = openSpare();
      notifier_->setEnabled(true);
    });
    return;
  }
}

void LocalListener::close() {
  notifier_.reset();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(QFile::encodeName(path_).constData());
  }
  if (spare_ >= 0) {
    ::close(spare_);
    spare_ = -1;
  }
}

void raiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}
