// Terminals at a password prompt, read from outside: real pseudo-terminals of this process in each
// mode, several tabs, processes without any; and the table of password dialog window classes.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include "platform/linux/terminal_prompt.h"
#include "platform/password_windows.h"

namespace {

// A pseudo-terminal of this process, as a terminal window holds one per tab.
struct Pty {
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    char name[64];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    path = name;
    // Not handed down to the other processes of the test.
    for (int fd : {master, slave}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  void setMode(bool echo, bool canonical) const {
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_lflag = echo ? (mode.c_lflag | ECHO) : (mode.c_lflag & ~tcflag_t(ECHO));
    mode.c_lflag = canonical ? (mode.c_lflag | ICANON) : (mode.c_lflag & ~tcflag_t(ICANON));
    tcsetattr(slave, TCSANOW, &mode);
  }
};

}  // namespace

class TestTerminalPrompt : public QObject {
  Q_OBJECT

 private slots:
  // Only echo off with canonical mode on is a password prompt: a shell editing its line, an editor
  // or a full-screen program has canonical mode off.
  void modes_data() {
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("canonical");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("cooked, echoing (cat)") << true << true << false;
    QTest::newRow("password prompt (read -s, sudo)") << false << true << true;
    QTest::newRow("raw, silent (shell line editor, vim)") << false << false << false;
    QTest::newRow("raw, echoing") << true << false << false;
  }
  void modes() {
    QFETCH(bool, echo);
    QFETCH(bool, canonical);
    QFETCH(bool, prompt);
    Pty pty;
    QVERIFY(!pty.path.empty());
    pty.setMode(echo, canonical);
    QCOMPARE(ptyAtPasswordPrompt(pty.path), prompt);
    TerminalPromptProbe probe;
    QCOMPARE(probe.atPasswordPrompt(getpid()), prompt);
  }

  // A window with several tabs is private while any one of them is at a prompt; the probe sees
  // tabs opened and closed since its last look.
  void tabs() {
    TerminalPromptProbe probe;
    const int before = (probe.atPasswordPrompt(getpid()), probe.terminalCount());
    auto first = std::make_unique<Pty>();
    Pty second;
    first->setMode(true, true);
    second.setMode(false, false);
    QVERIFY(!probe.atPasswordPrompt(getpid()));
    QCOMPARE(probe.terminalCount(), before + 2);

    Pty third;
    third.setMode(false, true);
    QVERIFY(probe.atPasswordPrompt(getpid()));
    QCOMPARE(probe.terminalCount(), before + 3);
    third.setMode(true, true);
    QVERIFY(!probe.atPasswordPrompt(getpid()));
    second.setMode(false, true);
    QVERIFY(probe.atPasswordPrompt(getpid()));

    first.reset();
    QVERIFY(probe.atPasswordPrompt(getpid()));
    QCOMPARE(probe.terminalCount(), before + 2);
  }

  // The terminals read stay open for the next key until release(): a terminal whose last program
  // closed its side sees the end (its reads fail) only then, and a held terminal still tells a
  // change of mode.
  void heldUntilReleased() {
    Pty pty;
    pty.setMode(true, true);
    TerminalPromptProbe probe;
    QVERIFY(!probe.atPasswordPrompt(getpid()));
    pty.setMode(false, true);
    QVERIFY(probe.atPasswordPrompt(getpid()));
    ::close(pty.slave);
    pty.slave = -1;
    ::fcntl(pty.master, F_SETFL, O_NONBLOCK);
    char c = 0;
    QCOMPARE(::read(pty.master, &c, 1), ssize_t(-1));
    QCOMPARE(errno, EAGAIN);  // the probe holds it
    probe.release();
    QCOMPARE(::read(pty.master, &c, 1), ssize_t(-1));
    QCOMPARE(errno, EIO);
  }

  // Processes that hold no terminal, that ended, or that never were.
  void noTerminal() {
    Pty pty;
    pty.setMode(false, true);  // a prompt of this process, which must not leak into the others
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    const pid_t pid = static_cast<pid_t>(other.processId());
    TerminalPromptProbe probe;
    QVERIFY(!probe.atPasswordPrompt(pid));
    QCOMPARE(probe.terminalCount(), 0);
    other.kill();
    other.waitForFinished();
    QVERIFY(!probe.atPasswordPrompt(pid));
    QVERIFY(!probe.atPasswordPrompt(0));
    QVERIFY(probe.atPasswordPrompt(getpid()));  // and back to one that has one
  }

  void dialogClasses_data() {
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<bool>("password");
    QTest::newRow("ssh-askpass (X11)") << "ssh-askpass"
                                       << "SshAskpass" << true;
    QTest::newRow("ssh-askpass (GNOME)") << "gnome-ssh-askpass"
                                         << "Gnome-ssh-askpass" << true;
    QTest::newRow("ssh-askpass (KDE)") << "ksshaskpass"
                                       << "ksshaskpass" << true;
    QTest::newRow("pinentry-gtk-2") << "pinentry-gtk-2"
                                    << "Pinentry-gtk-2" << true;
    QTest::newRow("pinentry-qt") << "pinentry-qt"
                                 << "pinentry-qt" << true;
    QTest::newRow("polkit agent (GNOME)") << "polkit-gnome-authentication-agent-1"
                                          << "Polkit-gnome-authentication-agent-1" << true;
    QTest::newRow("polkit agent (KDE)") << "polkit-kde-authentication-agent-1"
                                        << "" << true;
    QTest::newRow("gcr prompt") << "gcr-prompter"
                                << "Gcr-prompter" << true;
    QTest::newRow("KDE Wallet") << "kwalletd5"
                                << "kwalletd5" << true;
    QTest::newRow("terminal") << "xterm"
                              << "XTerm" << false;
    QTest::newRow("editor") << "gedit"
                            << "Gedit" << false;
    QTest::newRow("no class") << ""
                              << "" << false;
    QTest::newRow("a name that only contains one") << "my-pinentry"
                                                   << "notes-kwalletd5" << false;
  }
  void dialogClasses() {
    QFETCH(QString, instance);
    QFETCH(QString, windowClass);
    QFETCH(bool, password);
    QCOMPARE(isPasswordDialogClass(instance.toStdString(), windowClass.toStdString()), password);
  }
};

QTEST_GUILESS_MAIN(TestTerminalPrompt)
#include "test_terminal_prompt.moc"
