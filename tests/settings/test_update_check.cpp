// The update check against a local HTTP server with canned answers: the request it sends, how it
// reads the feed, and every way the exchange can fail.

#include "settings/update_check.h"

#include "fake_timer_source.h"
#include "local_http_server.h"
#include "stream_capture.h"

#include <QSignalSpy>
#include <QTest>

#include <iostream>

Q_DECLARE_METATYPE(LocalHttpServer::Reply)
Q_DECLARE_METATYPE(UpdateState)

namespace {

using namespace std::chrono_literals;

QByteArray entry(const char* version, int build, const char* updated = "2024-05-01T10:00:00Z") {
  return QByteArray(R"({"version":")") + version + R"(","buildNumber":)" + QByteArray::number(build) +
         R"(,"updated":")" + updated + R"(","changelog":"Notes"})";
}

QByteArray feed(const QList<QByteArray>& entries) { return "[" + entries.join(",") + "]"; }

// A valid feed (no newer release) padded with spaces to exactly `size` bytes.
QByteArray paddedFeed(qsizetype size) {
  QByteArray body = feed({entry("1.0.0", 1)});
  body.insert(1, QByteArray(size - body.size(), ' '));
  return body;
}

ReleaseRepository localRepository(const QUrl& base) {
  return {base, QUrl("https://github.com"), "tappora-owner", "tappora-repo"};
}

}  // namespace

class TestUpdateCheck : public QObject {
  Q_OBJECT

 private slots:
  void readsTheFeed_data();
  void readsTheFeed();
  void sendsOneGetWithOnlyTheAcceptHeader();
  void failsWhenNoAnswerComesWithinTheTimeOut();
  void closingWhileCheckingCancelsTheRequest();
  void refusesAddressesThatAreNotHttps_data();
  void refusesAddressesThatAreNotHttps();
  void startsOnlyWhereAllowed();
  void buildsTheRepositoryAddresses_data();
  void buildsTheRepositoryAddresses();
};

void TestUpdateCheck::readsTheFeed_data() {
  QTest::addColumn<LocalHttpServer::Reply>("reply");
  QTest::addColumn<QString>("running");
  QTest::addColumn<QString>("build");
  QTest::addColumn<UpdateState>("state");
  QTest::addColumn<QString>("latest");
  using S = LocalHttpServer;
  const auto ok = [](const QByteArray& body) { return S::answer(200, body); };

  QTest::newRow("first newer entry in array order")
      << ok(feed({entry("1.3.0", 5), entry("1.5.0", 9)})) << "1.2.0" << "4" << UpdateState::updateAvailable << "1.3.0";
  QTest::newRow("equal version with a higher build is newer")
      << ok(feed({entry("1.4.0", 13)})) << "1.4.0" << "12" << UpdateState::updateAvailable << "1.4.0";
  QTest::newRow("only older or equal entries")
      << ok(feed({entry("1.4.0", 12), entry("1.3.9", 40)})) << "1.4.0" << "12" << UpdateState::upToDate << "";
  QTest::newRow("a JSON object, as for a missing file")
      << S::answer(404, R"({"message":"Not Found","documentation_url":"https://docs.github.com"})") << "1.4.0"
      << "12" << UpdateState::failed << "";
  QTest::newRow("a bad updated fails even when another entry is newer")
      << ok(feed({entry("2.0.0", 1), entry("1.0.0", 1, "not a date")})) << "1.4.0" << "12" << UpdateState::failed
      << "";
  QTest::newRow("an entry without its changelog")
      << ok(R"([{"version":"2.0.0","buildNumber":1,"updated":"2024-05-01"}])") << "1.4.0" << "12"
      << UpdateState::failed << "";
  QTest::newRow("a body that is not JSON") << ok("<html>rate limited</html>") << "1.4.0" << "12"
                                           << UpdateState::failed << "";
  QTest::newRow("an empty body") << ok("") << "1.4.0" << "12" << UpdateState::failed << "";
  QTest::newRow("an unreadable version before the newer one")
      << ok(feed({entry("v1.5", 1), entry("1.6.0", 1)})) << "1.4.0" << "12" << UpdateState::failed << "";
  QTest::newRow("the status is not examined, only the body")
      << S::answer(500, feed({entry("1.5.0", 1)})) << "1.4.0" << "12" << UpdateState::updateAvailable << "1.5.0";
  QTest::newRow("the declared charset decodes the body")
      << S::answer(200, feed({entry("1.5.0", 1)}).replace("Notes", "Caf\xe9"), "application/json; charset=ISO-8859-1")
      << "1.4.0" << "12" << UpdateState::updateAvailable << "1.5.0";
  QTest::newRow("no charset reads UTF-8")
      << S::answer(200, feed({entry("1.5.0", 1)}).replace("Notes", "Caf\xc3\xa9"), "text/plain") << "1.4.0" << "12"
      << UpdateState::updateAvailable << "1.5.0";
  QTest::newRow("invalid UTF-8") << S::answer(200, feed({entry("1.5.0", 1)}).replace("Notes", "Caf\xe9"))
                                 << "1.4.0" << "12" << UpdateState::failed << "";
  QTest::newRow("an unknown charset") << S::answer(200, feed({entry("1.5.0", 1)}), "text/plain; charset=x-nonsense")
                                      << "1.4.0" << "12" << UpdateState::failed << "";
  QTest::newRow("a closed connection") << S::closeAtOnce() << "1.4.0" << "12" << UpdateState::failed << "";
  QTest::newRow("a body exactly at the limit") << ok(paddedFeed(1024 * 1024)) << "1.4.0" << "12"
                                               << UpdateState::upToDate << "";
  QTest::newRow("a body over the limit") << ok(paddedFeed(1024 * 1024 + 1)) << "1.4.0" << "12" << UpdateState::failed
                                         << "";
  QTest::newRow("a body over the limit without a length")
      << S::answer(200, paddedFeed(1024 * 1024 + 1), "application/json", {}, false) << "1.4.0" << "12"
      << UpdateState::failed << "";
  QTest::newRow("a redirect to plain http")
      << S::redirect(QUrl("http://127.0.0.1:9/repos/tappora-owner/tappora-repo/contents/updates.json")) << "1.4.0"
      << "12" << UpdateState::failed << "";
  QTest::newRow("an unreadable running version") << ok(feed({entry("1.5.0", 1)})) << "v1.4.0" << "12"
                                                 << UpdateState::failed << "";
}

void TestUpdateCheck::readsTheFeed() {
  QFETCH(LocalHttpServer::Reply, reply);
  QFETCH(QString, running);
  QFETCH(QString, build);
  QFETCH(UpdateState, state);
  QFETCH(QString, latest);

  LocalHttpServer server(reply);
  FakeTimerSource timers;
  UpdateChecker checker(localRepository(server.baseUrl()), running, build, timers);
  QSignalSpy changes(&checker, &UpdateChecker::stateChanged);
  StreamCapture console(std::cout);
  checker.checkLoading();
  QCOMPARE(checker.state(), UpdateState::checking);
  QVERIFY(QTest::qWaitFor([&] { return checker.state() != UpdateState::checking; }, 20000));
  QVERIFY2(checker.state() == state, qPrintable(checker.failure()));
  QCOMPARE(checker.latestVersion(), latest);
  QCOMPARE(checker.failure().isEmpty(), state != UpdateState::failed);
  // A failure is also said on the console, with its reason; a verdict is not.
  QCOMPARE(QString::fromStdString(console.text()),
           state == UpdateState::failed ? "Update check failed: " + checker.failure() + "\n" : QString());
  QCOMPARE(changes.count(), 2);  // checking, then the verdict
  // One request; a redirect is not followed either. Only a connection closed before any answer
  // is tried a second time, by the HTTP client itself.
  QCOMPARE(server.requestHeads().size(), QTest::currentDataTag() == QByteArray("a closed connection") ? 2 : 1);
}

void TestUpdateCheck::sendsOneGetWithOnlyTheAcceptHeader() {
  LocalHttpServer server(LocalHttpServer::answer(200, feed({})));
  FakeTimerSource timers;
  UpdateChecker checker(localRepository(server.baseUrl()), "1.0.0", "1", timers);
  checker.checkLoading();
  QVERIFY(QTest::qWaitFor([&] { return checker.state() == UpdateState::upToDate; }, 20000));

  QCOMPARE(server.requestHeads().size(), 1);
  const QList<QByteArray> lines = server.requestHeads().first().split('\n');
  QCOMPARE(lines.first().trimmed(), QByteArray("GET /repos/tappora-owner/tappora-repo/contents/updates.json HTTP/1.1"));
  QList<QByteArray> accept;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype colon = line.indexOf(':');
    QVERIFY2(colon > 0, line.constData());
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "accept") {
      accept.append(value);
      continue;
    }
    // Besides Accept, only what the HTTP client itself always sends: no credentials, no cookies,
    // nothing that identifies the user.
    const QList<QByteArray> transport{"host", "connection", "accept-encoding", "accept-language", "user-agent"};
    QVERIFY2(transport.contains(name), line.constData());
  }
  QCOMPARE(accept, QList<QByteArray>{"application/vnd.github.raw+json"});
}

void TestUpdateCheck::failsWhenNoAnswerComesWithinTheTimeOut() {
  LocalHttpServer server(LocalHttpServer::neverAnswer());
  FakeTimerSource timers;
  UpdateChecker checker(localRepository(server.baseUrl()), "1.0.0", "1", timers);
  checker.checkLoading();
  QVERIFY(QTest::qWaitFor([&] { return !server.requestHeads().isEmpty(); }, 20000));

  timers.advance(14999ms);
  QTest::qWait(50);  // the server stays silent; nothing else may end the check
  QCOMPARE(checker.state(), UpdateState::checking);
  timers.advance(1ms);
  QCOMPARE(checker.state(), UpdateState::failed);
  QVERIFY(checker.failure().contains("15000 ms"));
}

void TestUpdateCheck::closingWhileCheckingCancelsTheRequest() {
  LocalHttpServer server(LocalHttpServer::neverAnswer());
  FakeTimerSource timers;
  auto checker = std::make_unique<UpdateChecker>(localRepository(server.baseUrl()), "1.0.0", "1", timers);
  QSignalSpy changes(checker.get(), &UpdateChecker::stateChanged);
  checker->checkLoading();
  QVERIFY(QTest::qWaitFor([&] { return !server.requestHeads().isEmpty(); }, 20000));
  auto* connection = server.findChild<QTcpSocket*>();
  QVERIFY(connection);
  QSignalSpy closed(connection, &QTcpSocket::disconnected);

  checker->cancel();
  QVERIFY(closed.wait(10000));  // the request is aborted: its connection closes
  QCOMPARE(timers.pendingCount(), 0);
  timers.advance(20s);
  QCOMPARE(checker->state(), UpdateState::checking);
  QCOMPARE(changes.count(), 1);  // only "checking"; no verdict after the cancel

  checker->checkLoading();  // a cancelled checker can check again, and destroying it cancels too
  QVERIFY(QTest::qWaitFor([&] { return server.requestHeads().size() == 2; }, 20000));
  checker.reset();
  QCOMPARE(timers.pendingCount(), 0);
}

void TestUpdateCheck::refusesAddressesThatAreNotHttps_data() {
  QTest::addColumn<QUrl>("url");
  QTest::addColumn<bool>("allowed");
  QTest::newRow("https") << QUrl("https://api.github.com/repos/o/r") << true;
  QTest::newRow("plain http to 127.0.0.1") << QUrl("http://127.0.0.1:8080/x") << true;
  QTest::newRow("plain http elsewhere in 127/8") << QUrl("http://127.4.5.6/x") << true;
  QTest::newRow("plain http to ::1") << QUrl("http://[::1]:8080/x") << true;
  QTest::newRow("plain http to a host name") << QUrl("http://api.github.com/repos/o/r") << false;
  QTest::newRow("plain http to localhost by name") << QUrl("http://localhost:8080/x") << false;
  QTest::newRow("plain http to a private address") << QUrl("http://192.168.1.1/x") << false;
  QTest::newRow("plain http to any address") << QUrl("http://0.0.0.0/x") << false;
  QTest::newRow("ftp") << QUrl("ftp://127.0.0.1/x") << false;
  QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
  QTest::newRow("no host") << QUrl("https:///x") << false;
}

void TestUpdateCheck::refusesAddressesThatAreNotHttps() {
  QFETCH(QUrl, url);
  QFETCH(bool, allowed);
  QCOMPARE(isAllowedRequestUrl(url), allowed);
}

void TestUpdateCheck::startsOnlyWhereAllowed() {
  // The server is there, but reached by name over plain http: the check fails without a request.
  LocalHttpServer server(LocalHttpServer::answer(200, feed({entry("9.0.0", 1)})));
  QUrl byName = server.baseUrl();
  byName.setHost("localhost");
  FakeTimerSource timers;
  UpdateChecker checker(localRepository(byName), "1.0.0", "1", timers);
  checker.checkLoading();
  QVERIFY(QTest::qWaitFor([&] { return checker.state() != UpdateState::checking; }, 20000));
  QCOMPARE(checker.state(), UpdateState::failed);
  QTest::qWait(100);
  QVERIFY(server.requestHeads().isEmpty());
}

void TestUpdateCheck::buildsTheRepositoryAddresses_data() {
  QTest::addColumn<QUrl>("api");
  QTest::addColumn<QUrl>("web");
  QTest::addColumn<QString>("feed");
  QTest::addColumn<QString>("release");
  QTest::newRow("GitHub") << QUrl("https://api.github.com") << QUrl("https://github.com")
                          << "https://api.github.com/repos/o/r/contents/updates.json"
                          << "https://github.com/o/r/releases/latest";
  QTest::newRow("bases with a path and a trailing slash")
      << QUrl("https://git.example.org/api/v3/") << QUrl("https://git.example.org/")
      << "https://git.example.org/api/v3/repos/o/r/contents/updates.json"
      << "https://git.example.org/o/r/releases/latest";
}

void TestUpdateCheck::buildsTheRepositoryAddresses() {
  QFETCH(QUrl, api);
  QFETCH(QUrl, web);
  QFETCH(QString, feed);
  QFETCH(QString, release);
  const ReleaseRepository repository{api, web, "o", "r"};
  QCOMPARE(repository.feedUrl().toString(), feed);
  QCOMPARE(repository.latestReleaseUrl().toString(), release);
  // The build's own repository is always reached over https.
  QCOMPARE(ReleaseRepository::fromBuild().feedUrl().scheme(), QString("https"));
  QCOMPARE(ReleaseRepository::fromBuild().latestReleaseUrl().scheme(), QString("https"));
}

QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
