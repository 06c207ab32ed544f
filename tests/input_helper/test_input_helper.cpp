// tappora-input as Tappora runs it: pipes for its input and output, recorded events in place of a
// device. What it passes on, that it ends with its parent, refuses to write anywhere but a pipe,
// and whose ids it ends up with.

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "input_helper/privileges.h"
#include "platform/evdev/input_records.h"
#include "recorded_events.h"

extern char** environ;

using namespace input_records;
using input_helper::Ids;

namespace {

struct Helper {
  pid_t pid = 0;
  int input = -1;   // our end of its standard input
  int output = -1;  // our end of its standard output

  ~Helper() {
    if (input >= 0) ::close(input);
    if (output >= 0) ::close(output);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Its exit status once it ended by itself within `ms`; -1 when it has not.
  int waitExit(int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 10) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }
};

std::unique_ptr<Helper> startHelper(const QStringList& args) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<QByteArray> bytes{QByteArray(TAPPORA_INPUT_HELPER)};
  for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (auto& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  auto h = std::make_unique<Helper>();
  const int rc = posix_spawn(&h->pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  h->input = in[1];
  h->output = out[0];
  if (rc != 0) h->pid = 0;
  return h;
}

// Records from the helper until `count` arrived or its output ended (or ten seconds passed).
std::vector<Record> readRecords(int fd, std::size_t count = SIZE_MAX) {
  Decoder decoder;
  std::vector<Record> out;
  for (int rounds = 0; rounds < 1000 && out.size() < count; ++rounds) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    unsigned char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    decoder.feed(buffer, static_cast<std::size_t>(n), [&](const Record& r) { out.push_back(r); });
  }
  return out;
}

std::optional<gid_t> groupHundred(uid_t uid) { return uid == 4242 ? std::nullopt : std::optional<gid_t>(100); }

}  // namespace

class TestInputHelper : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  // The recording reads like a device: presses and releases, no repeats, and what is still held
  // when it ends is let go, then the helper says it reads nothing any more.
  void recordedEventsBecomeRecords() {
    const QString file = dir_.filePath("typing.events");
    QVERIFY(writeRecording(file, {keyEvent(KEY_LEFTSHIFT, 1),
                                  keyEvent(KEY_A, 1),
                                  keyEvent(KEY_A, 2),
                                  keyEvent(KEY_A, 2),
                                  keyEvent(KEY_A, 0),
                                  keyEvent(BTN_LEFT, 1),
                                  {EV_REL, REL_X, 3},
                                  keyEvent(BTN_LEFT, 0),
                                  keyEvent(BTN_EXTRA, 1)}));
    auto h = startHelper({"--events", file});
    QVERIFY(h && h->pid > 0);
    const std::vector<Record> got = readRecords(h->output, 8);
    QCOMPARE(got, (std::vector<Record>{{Kind::devices, 0, 1},
                                       {Kind::key, 1, KEY_LEFTSHIFT},
                                       {Kind::key, 1, KEY_A},
                                       {Kind::key, 0, KEY_A},
                                       {Kind::button, 1, BTN_LEFT},
                                       {Kind::button, 0, BTN_LEFT},
                                       {Kind::key, 0, KEY_LEFTSHIFT},
                                       {Kind::devices, 0, 0}}));
    // It waits for its parent, not for the recording: closing its input ends it, and well.
    QCOMPARE(h->waitExit(200), -1);
    ::close(h->input);
    h->input = -1;
    QCOMPARE(h->waitExit(), 0);
  }

  // A FIFO is a device that types while the helper runs; a record cut in two arrives whole.
  void fifoEventsArriveAsTheyAreWritten() {
    const QString fifo = dir_.filePath("live.fifo");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    auto h = startHelper({"--events", fifo});
    QVERIFY(h && h->pid > 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    QVERIFY(writer >= 0);
    QCOMPARE(readRecords(h->output, 1), (std::vector<Record>{{Kind::devices, 0, 1}}));
    const QByteArray press = recordedEvents({keyEvent(KEY_Z, 1)});
    QVERIFY(::write(writer, press.constData(), 10) == 10);
    QVERIFY(::write(writer, press.constData() + 10, press.size() - 10) == press.size() - 10);
    QCOMPARE(readRecords(h->output, 1), (std::vector<Record>{{Kind::key, 1, KEY_Z}}));
    ::close(writer);
    QCOMPARE(readRecords(h->output, 2), (std::vector<Record>{{Kind::key, 0, KEY_Z}, {Kind::devices, 0, 0}}));
  }

  // Killing the parent ends the helper even while its input pipe stays open elsewhere.
  void endsWithItsParent() {
    const QString fifo = dir_.filePath("parent.fifo");
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    int in[2], out[2];
    QVERIFY(pipe(in) == 0 && pipe(out) == 0);
    const pid_t parent = fork();
    QVERIFY(parent >= 0);
    if (parent == 0) {
      // The parent: starts the helper, then sleeps until it is killed.
      const pid_t child = fork();
      if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execl(TAPPORA_INPUT_HELPER, TAPPORA_INPUT_HELPER, "--events", QFile::encodeName(fifo).constData(), nullptr);
        _exit(127);
      }
      pause();
      _exit(0);
    }
    ::close(in[0]);
    ::close(out[1]);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    QVERIFY(writer >= 0);
    QCOMPARE(readRecords(out[0], 1), (std::vector<Record>{{Kind::devices, 0, 1}}));
    ::kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    // Its output ends: the helper is gone, though we still hold its input and its device open.
    QVERIFY(readRecords(out[0]).empty());
    pollfd p{out[0], POLLIN, 0};
    QCOMPARE(poll(&p, 1, 0), 1);
    char byte;
    QCOMPARE(::read(out[0], &byte, 1), ssize_t(0));
    ::close(writer);
    ::close(in[1]);
    ::close(out[0]);
  }

  // It writes key presses to a pipe or to nothing: a file or a terminal as its output, or
  // arguments it does not know, end it before it reads anything.
  void refusesAnythingButPipes() {
    const QString file = dir_.filePath("refused.events");
    QVERIFY(writeRecording(file, {keyEvent(KEY_P, 1)}));
    const QString sink = dir_.filePath("keylog.out");
    const QString command =
        QStringLiteral("'%1' --events '%2' < /dev/zero > '%3'").arg(TAPPORA_INPUT_HELPER, file, sink);
    QCOMPARE(QProcess::execute("sh", {"-c", command}), 2);
    const QString piped =
        QStringLiteral("cat /dev/null | '%1' --events '%2' > '%3'").arg(TAPPORA_INPUT_HELPER, file, sink);
    QCOMPARE(QProcess::execute("sh", {"-c", piped}), 2);
    QCOMPARE(QFileInfo(sink).size(), qint64(0));
    for (const QStringList& args : {QStringList{"--device", file}, QStringList{"--events"}, QStringList{"extra"}}) {
      auto h = startHelper(args);
      QVERIFY(h && h->pid > 0);
      QCOMPARE(h->waitExit(), 2);
      QVERIFY(readRecords(h->output).empty());
    }
  }

  void targetIds_data() {
    QTest::addColumn<uint>("realUid");
    QTest::addColumn<uint>("effectiveUid");
    QTest::addColumn<uint>("realGid");
    QTest::addColumn<QString>("pkexecUid");  // "-" for unset
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("gid");
    QTest::newRow("plain user") << 1000u << 1000u << 1000u << "-" << true << 1000u << 1000u;
    QTest::newRow("set-user-id root") << 1000u << 0u << 1000u << "-" << true << 1000u << 1000u;
    QTest::newRow("pkexec") << 0u << 0u << 0u << "1000" << true << 1000u << 100u;
    QTest::newRow("root itself") << 0u << 0u << 0u << "-" << true << 0u << 0u;
    // A user cannot claim to be another by setting the variable: it counts only for root.
    QTest::newRow("user sets PKEXEC_UID") << 1000u << 1000u << 1000u << "0" << true << 1000u << 1000u;
    QTest::newRow("not a number") << 0u << 0u << 0u << "root" << false << 0u << 0u;
    QTest::newRow("signed") << 0u << 0u << 0u << "-1" << false << 0u << 0u;
    QTest::newRow("trailing text") << 0u << 0u << 0u << "1000x" << false << 0u << 0u;
    QTest::newRow("empty") << 0u << 0u << 0u << "" << false << 0u << 0u;
    QTest::newRow("out of range") << 0u << 0u << 0u << "4294967295" << false << 0u << 0u;
    QTest::newRow("overflowing") << 0u << 0u << 0u << "99999999999999999999" << false << 0u << 0u;
    QTest::newRow("no such user") << 0u << 0u << 0u << "4242" << false << 0u << 0u;
  }
  void targetIds() {
    QFETCH(uint, realUid);
    QFETCH(uint, effectiveUid);
    QFETCH(uint, realGid);
    QFETCH(QString, pkexecUid);
    QFETCH(bool, found);
    const QByteArray env = pkexecUid.toLatin1();
    const std::optional<Ids> ids = input_helper::targetIds(realUid, effectiveUid, realGid,
                                                           pkexecUid == "-" ? nullptr : env.constData(), groupHundred);
    QCOMPARE(ids.has_value(), found);
    if (!found) return;
    QFETCH(uint, uid);
    QFETCH(uint, gid);
    QCOMPARE(*ids, (Ids{uid, gid}));
  }

  // Dropped for real (needs root): afterwards the ids are the user's, and root cannot be taken back.
  void dropIsForGood() {
    if (geteuid() != 0) QSKIP("needs root to change ids");
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      std::string error;
      if (!input_helper::dropPrivileges(Ids{65534, 65534}, error)) _exit(1);
      uid_t r, e, s;
      getresuid(&r, &e, &s);
      gid_t groups[4];
      const bool fine = r == 65534 && e == 65534 && s == 65534 && getgid() == 65534 && getgroups(4, groups) == 0 &&
                        setuid(0) != 0 && ::open("/etc/shadow", O_RDONLY) < 0;
      _exit(fine ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
  }
};

QTEST_GUILESS_MAIN(TestInputHelper)
#include "test_input_helper.moc"
