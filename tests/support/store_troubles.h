#pragma once
// Troubles of a settings store file made real: another program holding it locked (the sqlite3
// shell), file permissions that bind even for root, and a disk that is full.

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>
#include <cerrno>
#include <cstring>

// The sqlite3 shell holding `file` with BEGIN EXCLUSIVE until release(); `inside` runs in that
// transaction (another program's own changes, committed on release).
class LockingShell {
 public:
  explicit LockingShell(const QString& file, const QByteArray& inside = {}) {
    shell_.setProcessChannelMode(QProcess::MergedChannels);
    shell_.start("sqlite3", {"-bail", file});
    if (!shell_.waitForStarted()) return;
    shell_.write("BEGIN EXCLUSIVE;\n" + inside + "\nSELECT 'locked';\n");
    QByteArray said;
    while (!said.contains("locked") && shell_.waitForReadyRead(5000)) said += shell_.readAll();
    locked_ = said.contains("locked") && !said.contains("Error");
  }
  ~LockingShell() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (shell_.state() == QProcess::NotRunning) return;
    shell_.write("COMMIT;\n.quit\n");
    shell_.closeWriteChannel();
    if (!shell_.waitForFinished(5000)) shell_.kill();
    shell_.waitForFinished(1000);
    locked_ = false;
  }

 private:
  QProcess shell_;
  bool locked_ = false;
};

// The capabilities that let root past file permissions. Tests run as root in CI, where a
// read-only file would otherwise be written all the same.
inline constexpr int permissionCapabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// File permissions bind for this thread while it lives, even as root.
class PermissionsApply {
 public:
  PermissionsApply() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    for (int cap : permissionCapabilities) reduced[cap / 32].effective &= ~(1u << (cap % 32));
    dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsApply() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// For QProcess::setChildProcessModifier: the started program obeys file permissions even when
// started by root (outside root the call fails harmlessly: permissions bind anyway).
inline void obeyFilePermissions() {
  for (int cap : permissionCapabilities) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

// A file system of `kilobytes` mounted over `folder` for this thread, in a mount namespace of its
// own, so nothing outside the test sees it. Empty on success, else why it cannot be done here.
inline QString mountSmallDisk(const QString& folder, int kilobytes) {
  QDir().mkpath(folder);
  if (::unshare(CLONE_NEWNS) != 0) return QString("unshare: ") + std::strerror(errno);
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return QString("mount: ") + std::strerror(errno);
  const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
  if (::mount("tappora-test", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
    return QString("mount tmpfs: ") + std::strerror(errno);
  return {};
}

// Fills the disk that holds `folder` with one file; removing that file frees the space again.
inline QString fillDisk(const QString& folder) {
  const QString filler = folder + "/filler";
  QFile f(filler);
  if (!f.open(QIODevice::WriteOnly)) return {};
  const QByteArray block(4096, 'f');
  while (f.write(block) == block.size() && f.flush()) {
  }
  // What is left is smaller than a block: fill it byte by byte.
  while (f.write("f", 1) == 1 && f.flush()) {
  }
  return filler;
}
