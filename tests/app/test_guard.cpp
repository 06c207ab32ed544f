// The top-level guard: an exception from an event handler, a queued call, a timer, a worker
// thread or a coroutine becomes one console line, and the window carries on.

#include "app/guarded_application.h"
#include "core/async.h"
#include "core/guard.h"

#include <QCoro/QCoroTimer>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <iostream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// Holds what is written to standard output, at the descriptor level (the guard writes with stdio).
class StdoutCapture {
 public:
  StdoutCapture() {
    file_.open();
    std::fflush(stdout);
    std::cout.flush();
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(file_.handle(), STDOUT_FILENO);
  }
  ~StdoutCapture() { restore(); }
  QString text() {
    restore();
    file_.seek(0);
    return QString::fromLocal8Bit(file_.readAll());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    std::cout.flush();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QTemporaryFile file_;
  int saved_ = -1;
};

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("user event failed");
    return QObject::event(e);
  }
};

struct NotAnException {};

}  // namespace

class TestGuard : public QObject {
  Q_OBJECT

 private slots:
  void failuresAreReportedAndTheLoopGoesOn_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("says");
    QTest::newRow("event handler") << "event" << "An event handler failed: user event failed";
    QTest::newRow("queued call") << "queued" << "An event handler failed: queued call failed";
    QTest::newRow("timer, not a std::exception") << "timer" << "An event handler failed: an unknown failure";
    QTest::newRow("signal to a slot inside an event") << "signal" << "An event handler failed: slot failed";
    QTest::newRow("worker thread") << "thread" << "Decoding failed: std::bad_alloc";
    QTest::newRow("coroutine started without waiting") << "coroutine" << "Loading failed: an unknown failure";
  }
  void failuresAreReportedAndTheLoopGoesOn() {
    QFETCH(QString, where);
    QFETCH(QString, says);
    StdoutCapture out;
    ThrowingObject target;
    QTimer emitter;
    if (where == "event") {
      QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    } else if (where == "queued") {
      QMetaObject::invokeMethod(&target, [] { throw std::runtime_error("queued call failed"); }, Qt::QueuedConnection);
    } else if (where == "timer") {
      QTimer::singleShot(0, &target, [] { throw NotAnException{}; });
    } else if (where == "signal") {
      emitter.setSingleShot(true);
      connect(&emitter, &QTimer::timeout, &target, [] { throw std::logic_error("slot failed"); });
      emitter.start(0);
    } else if (where == "thread") {
      std::thread([] { runGuarded("Decoding failed", [] { throw std::bad_alloc(); }); }).join();
    } else if (where == "coroutine") {
      fireAndForget([]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw NotAnException{};
      }(), "Loading failed");
    }
    // Later work still runs.
    bool later = false;
    QTimer::singleShot(20, &target, [&] { later = true; });
    QTRY_VERIFY(later);
    QTest::qWait(20);
    const QString text = out.text();
    QVERIFY2(text.contains(says), qPrintable(text));
    QCOMPARE(text.count('\n'), 1);
  }
};

int main(int argc, char** argv) {
  GuardedApplication app(argc, argv);
  TestGuard test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_guard.moc"
