#pragma once
// The listening end of the window host's private socket. Unlike QLocalServer it survives a full
// descriptor table: when accept fails with EMFILE it drops the newest connection and keeps
// listening, so the socket file and the server stay for the windows that must reach it.

#include <QLocalSocket>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

class LocalListener final : public QObject {
  Q_OBJECT
 public:
  explicit LocalListener(QObject* parent = nullptr);
  ~LocalListener() override;

  // Listens at `path`, readable and writable by this user only. False with errorString() set.
  bool listen(const QString& path);
  bool isListening() const { return fd_ >= 0; }
  QString path() const { return path_; }
  QString errorString() const { return error_; }

 signals:
  // A new connection, owned by the receiver (parented to this listener until then).
  void newConnection(QLocalSocket* socket);

 private:
  void acceptAll();
  void close();

  int fd_ = -1;
  int spare_ = -1;  // held so that a full descriptor table can still accept and drop a connection
  QString path_;
  QString error_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int dropped_ = 0;
};

// Raises this process's soft limit on open descriptors to its hard limit.
void raiseDescriptorLimit();
