// Release versions, feed entries and the choice of the newer release, without any network.

#include "model/release_feed.h"

#include <QTest>

class TestReleaseFeed : public QObject {
  Q_OBJECT

 private slots:
  void parsesTheVersionGrammar_data();
  void parsesTheVersionGrammar();
  void refusesMalformedVersions_data();
  void refusesMalformedVersions();
  void comparesVersions_data();
  void comparesVersions();
  void readsEntriesStrictly_data();
  void readsEntriesStrictly();
  void readsDatesAndDateTimes_data();
  void readsDatesAndDateTimes();
  void findsTheFirstNewerRelease_data();
  void findsTheFirstNewerRelease();
  void failsOnUnreadableVersionsBeforeANewerOne_data();
  void failsOnUnreadableVersionsBeforeANewerOne();
  void refusesFeedsThatAreNotJson_data();
  void refusesFeedsThatAreNotJson();
};

using PreRelease = QStringList;
Q_DECLARE_METATYPE(std::uint64_t)

void TestReleaseFeed::parsesTheVersionGrammar_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<std::uint64_t>("major");
  QTest::addColumn<std::uint64_t>("minor");
  QTest::addColumn<std::uint64_t>("patch");
  QTest::addColumn<QStringList>("preRelease");
  QTest::addColumn<QString>("build");
  QTest::newRow("major only") << "2" << std::uint64_t(2) << std::uint64_t(0) << std::uint64_t(0) << PreRelease{} << "";
  QTest::newRow("major and minor") << "1.4" << std::uint64_t(1) << std::uint64_t(4) << std::uint64_t(0) << PreRelease{} << "";
  QTest::newRow("full") << "1.4.0" << std::uint64_t(1) << std::uint64_t(4) << std::uint64_t(0) << PreRelease{} << "";
  QTest::newRow("pieces after the patch are ignored")
      << "1.2.3.4.5" << std::uint64_t(1) << std::uint64_t(2) << std::uint64_t(3) << PreRelease{} << "";
  QTest::newRow("leading zeros") << "01.002.0003" << std::uint64_t(1) << std::uint64_t(2) << std::uint64_t(3)
                                 << PreRelease{} << "";
  QTest::newRow("pre-release segments")
      << "1.4.0-beta.2" << std::uint64_t(1) << std::uint64_t(4) << std::uint64_t(0) << PreRelease{"beta", "2"} << "";
  QTest::newRow("hyphens inside the pre-release")
      << "1.0.0-rc-1.x-y" << std::uint64_t(1) << std::uint64_t(0) << std::uint64_t(0) << PreRelease{"rc-1", "x-y"} << "";
  QTest::newRow("build part") << "1.4.0+7" << std::uint64_t(1) << std::uint64_t(4) << std::uint64_t(0) << PreRelease{}
                              << "7";
  QTest::newRow("pre-release and build")
      << "3.0-alpha+exp.sha.5114f85" << std::uint64_t(3) << std::uint64_t(0) << std::uint64_t(0)
      << PreRelease{"alpha"} << "exp.sha.5114f85";
  QTest::newRow("largest 64-bit number") << "18446744073709551615" << std::uint64_t(18446744073709551615ull)
                                         << std::uint64_t(0) << std::uint64_t(0) << PreRelease{} << "";
}

void TestReleaseFeed::parsesTheVersionGrammar() {
  QFETCH(QString, text);
  QFETCH(std::uint64_t, major);
  QFETCH(std::uint64_t, minor);
  QFETCH(std::uint64_t, patch);
  QFETCH(QStringList, preRelease);
  QFETCH(QString, build);
  const std::optional<Version> version = parseVersion(text);
  QVERIFY(version);
  QCOMPARE(version->major, major);
  QCOMPARE(version->minor, minor);
  QCOMPARE(version->patch, patch);
  QCOMPARE(version->preRelease, preRelease);
  QCOMPARE(version->build, build);
}

void TestReleaseFeed::refusesMalformedVersions_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("two dots in a row") << "1..2";
  QTest::newRow("trailing dot") << "1.2.3.";
  QTest::newRow("leading dot") << ".1.2";
  QTest::newRow("dots only") << "...";
  QTest::newRow("dash without pre-release") << "1.2.3-";
  QTest::newRow("empty pre-release segment") << "1.2.3-a..b";
  QTest::newRow("pre-release ending in a dot") << "1.2.3-a.";
  QTest::newRow("plus without build") << "1.2.3+";
  QTest::newRow("leading v") << "v1.2";
  QTest::newRow("spaces") << " 1.2.3";
  QTest::newRow("trailing newline") << "1.2.3\n";
  QTest::newRow("letters in the numbers") << "1.2a.3";
  QTest::newRow("underscore in the pre-release") << "1.2.3-a_b";
  QTest::newRow("two build parts") << "1.2.3+7+8";
  QTest::newRow("non-ASCII digits") << QString::fromUtf8("١.٢.٣");
  QTest::newRow("number beyond 64 bits") << "18446744073709551616.0.0";
}

void TestReleaseFeed::refusesMalformedVersions() {
  QFETCH(QString, text);
  QVERIFY(!parseVersion(text));
}

void TestReleaseFeed::comparesVersions_data() {
  QTest::addColumn<QString>("lower");
  QTest::addColumn<QString>("higher");  // equal to `lower` when `equal` is set
  QTest::addColumn<bool>("equal");
  QTest::newRow("2 is 2.0.0 and above 1.9.9") << "1.9.9" << "2" << false;
  QTest::newRow("2 equals 2.0.0") << "2" << "2.0.0" << true;
  QTest::newRow("minor decides") << "1.3.99" << "1.4.0" << false;
  QTest::newRow("patch decides") << "1.4.0" << "1.4.1" << false;
  QTest::newRow("numbers, not text") << "1.9.0" << "1.10.0" << false;
  QTest::newRow("pre-release below release") << "1.4.0-beta" << "1.4.0" << false;
  QTest::newRow("numeric pre-release segments by value") << "1.4.0-beta.2" << "1.4.0-beta.10" << false;
  QTest::newRow("numeric below alphanumeric") << "1.4.0-1" << "1.4.0-alpha" << false;
  QTest::newRow("numeric below alphanumeric, later segment") << "1.4.0-rc.9" << "1.4.0-rc.a" << false;
  QTest::newRow("alphanumeric by character code") << "1.4.0-Beta" << "1.4.0-alpha" << false;
  QTest::newRow("alphanumeric by character code, lower case") << "1.4.0-alpha" << "1.4.0-beta" << false;
  QTest::newRow("a longer pre-release is not greater") << "1.4.0-beta" << "1.4.0-beta.2" << true;
  QTest::newRow("build part is ignored") << "1.4.0+7" << "1.4.0" << true;
  QTest::newRow("build part is ignored with pre-release") << "1.4.0-rc.1+a" << "1.4.0-rc.1+b" << true;
  QTest::newRow("leading zeros in numeric segments") << "1.0.0-rc.007" << "1.0.0-rc.7" << true;
  QTest::newRow("numeric segments longer than 64 bits")
      << "1.0.0-99999999999999999999998" << "1.0.0-99999999999999999999999" << false;
  QTest::newRow("pre-release of a later version above a release")
      << "1.4.0" << "1.4.1-alpha" << false;
}

void TestReleaseFeed::comparesVersions() {
  QFETCH(QString, lower);
  QFETCH(QString, higher);
  QFETCH(bool, equal);
  const std::optional<Version> a = parseVersion(lower);
  const std::optional<Version> b = parseVersion(higher);
  QVERIFY(a && b);
  if (equal) {
    QVERIFY(*a == *b);
    QVERIFY(!(*a < *b) && !(*b < *a));
  } else {
    QVERIFY(*a < *b);
    QVERIFY(*b > *a);
    QVERIFY(!(*a == *b));
  }
}

namespace {
Json entry(Json version, Json build, Json updated, Json changelog) {
  Json e = Json::object();
  if (!version.is_discarded()) e["version"] = version;
  if (!build.is_discarded()) e["buildNumber"] = build;
  if (!updated.is_discarded()) e["updated"] = updated;
  if (!changelog.is_discarded()) e["changelog"] = changelog;
  return e;
}
const Json absent = Json(Json::value_t::discarded);
}  // namespace

void TestReleaseFeed::readsEntriesStrictly_data() {
  QTest::addColumn<QString>("json");
  QTest::addColumn<QString>("error");  // empty: the entry reads
  const auto row = [](const char* name, const Json& e, const char* error) {
    QTest::newRow(name) << QString::fromStdString(e.dump()) << QString(error);
  };
  row("complete", entry("1.4.0", 12, "2024-05-01T10:00:00Z", "Fixes"), "");
  Json extra = entry("1.4.0", 12, "2024-05-01", "");
  extra["download"] = "https://example.org";
  row("extra keys are ignored", extra, "");
  row("no version", entry(absent, 12, "2024-05-01", ""), "missing \"version\"");
  row("no buildNumber", entry("1.4.0", absent, "2024-05-01", ""), "missing \"buildNumber\"");
  row("no updated", entry("1.4.0", 12, absent, ""), "missing \"updated\"");
  row("no changelog", entry("1.4.0", 12, "2024-05-01", absent), "missing \"changelog\"");
  row("version is a number", entry(1.4, 12, "2024-05-01", ""), "\"version\" is double, not a string");
  row("buildNumber is text", entry("1.4.0", "12", "2024-05-01", ""), "\"buildNumber\" is string");
  row("buildNumber is a real", entry("1.4.0", 12.0, "2024-05-01", ""), "\"buildNumber\" is double, not an integer");
  row("buildNumber beyond 64 bits", entry("1.4.0", 18446744073709551615ull, "2024-05-01", ""), "too large");
  row("updated is not a date", entry("1.4.0", 12, "yesterday", ""), "\"updated\" \"yesterday\"");
  row("updated is an impossible date", entry("1.4.0", 12, "2024-02-30", ""), "\"updated\" \"2024-02-30\"");
  row("updated is a number", entry("1.4.0", 12, 20240501, ""), "\"updated\" is int, not a string");
  row("changelog is null", entry("1.4.0", 12, "2024-05-01", nullptr), "\"changelog\" is null");
  row("not an object", Json::array({"1.4.0", 12}), "not an object");
}

void TestReleaseFeed::readsEntriesStrictly() {
  QFETCH(QString, json);
  QFETCH(QString, error);
  const Json value = Json::parse(json.toStdString());
  if (error.isEmpty()) {
    const ChangelogItem item = ChangelogItem::fromJson(value);
    QCOMPARE(item.version, QString::fromStdString(value["version"].get<std::string>()));
    QCOMPARE(item.buildNumber, value["buildNumber"].get<std::int64_t>());
    QVERIFY(item.updated.isValid());
    QCOMPARE(item.changelog, QString::fromStdString(value["changelog"].get<std::string>()));
    return;
  }
  try {
    ChangelogItem::fromJson(value);
    QFAIL("the entry was read");
  } catch (const ReleaseFeedError& e) {
    QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
  }
}

void TestReleaseFeed::readsDatesAndDateTimes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QDateTime>("expected");
  const QDate may1(2024, 5, 1);
  QTest::newRow("date") << "2024-05-01" << may1.startOfDay();
  QTest::newRow("date-time in UTC") << "2024-05-01T10:30:00Z" << QDateTime(may1, QTime(10, 30), Qt::UTC);
  QTest::newRow("date-time with an offset")
      << "2024-05-01T12:30:00+02:00" << QDateTime(may1, QTime(10, 30), Qt::UTC);
  QTest::newRow("date-time with milliseconds")
      << "2024-05-01T10:30:00.250Z" << QDateTime(may1, QTime(10, 30, 0, 250), Qt::UTC);
  QTest::newRow("local date-time without seconds") << "2024-05-01T10:30" << QDateTime(may1, QTime(10, 30));
}

void TestReleaseFeed::readsDatesAndDateTimes() {
  QFETCH(QString, text);
  QFETCH(QDateTime, expected);
  Json e = entry("1.0.0", 1, text.toStdString(), "");
  QCOMPARE(ChangelogItem::fromJson(e).updated, expected);
}

void TestReleaseFeed::findsTheFirstNewerRelease_data() {
  QTest::addColumn<QString>("feed");
  QTest::addColumn<QString>("running");
  QTest::addColumn<QString>("build");
  QTest::addColumn<bool>("available");
  QTest::addColumn<QString>("latest");
  const auto feed = [](std::initializer_list<std::pair<const char*, int>> releases) {
    Json array = Json::array();
    for (const auto& [version, build] : releases) array.push_back(entry(version, build, "2024-05-01", "notes"));
    return QString::fromStdString(array.dump());
  };
  QTest::newRow("same version, higher build") << feed({{"1.4.0", 13}}) << "1.4.0" << "12" << true << "1.4.0";
  QTest::newRow("only equal or older") << feed({{"1.4.0", 12}, {"1.3.9", 40}}) << "1.4.0" << "12" << false << "";
  QTest::newRow("first newer in array order, not the greatest")
      << feed({{"1.3.0", 1}, {"1.5.0", 1}}) << "1.2.0" << "1" << true << "1.3.0";
  QTest::newRow("older entries before the newer one") << feed({{"1.0.0", 99}, {"1.1.0", 2}, {"2.0.0", 3}}) << "1.0.5"
                                                      << "7" << true << "1.1.0";
  QTest::newRow("major-only version") << feed({{"2", 1}}) << "1.9.9" << "50" << true << "2";
  QTest::newRow("release newer than the running pre-release")
      << feed({{"1.4.0", 1}}) << "1.4.0-beta.3" << "90" << true << "1.4.0";
  QTest::newRow("pre-release is older than the running release")
      << feed({{"1.5.0-beta", 200}}) << "1.5.0" << "100" << false << "";
  QTest::newRow("same version, lower build") << feed({{"1.4.0", 11}}) << "1.4.0" << "12" << false << "";
  QTest::newRow("build part of the running version is ignored")
      << feed({{"1.4.0", 12}}) << "1.4.0+99" << "12" << false << "";
  QTest::newRow("empty feed") << "[]" << "1.0.0" << "1" << false << "";
}

void TestReleaseFeed::findsTheFirstNewerRelease() {
  QFETCH(QString, feed);
  QFETCH(QString, running);
  QFETCH(QString, build);
  QFETCH(bool, available);
  QFETCH(QString, latest);
  const UpdateVerdict verdict = findNewerRelease(parseReleaseFeed(feed), running, build);
  QCOMPARE(verdict.updateAvailable, available);
  QCOMPARE(verdict.latestVersion, latest);
}

void TestReleaseFeed::failsOnUnreadableVersionsBeforeANewerOne_data() {
  QTest::addColumn<QStringList>("versions");  // each with build 1, in feed order
  QTest::addColumn<QString>("running");
  QTest::addColumn<QString>("build");
  QTest::addColumn<QString>("error");  // empty: the check ends without failing
  QTest::newRow("bad version before the newer one") << QStringList{"v2.0", "2.0.0"} << "1.0.0" << "1" << "\"v2.0\"";
  QTest::newRow("bad version after the newer one is not examined")
      << QStringList{"2.0.0", "v3"} << "1.0.0" << "1" << "";
  QTest::newRow("bad running version") << QStringList{"2.0.0"} << "1.0..1" << "1" << "running version";
  QTest::newRow("running build number not decimal") << QStringList{"1.0.0"} << "1.0.0" << "12a" << "build number";
  QTest::newRow("negative running build number") << QStringList{"1.0.0"} << "1.0.0" << "-1" << "build number";
}

void TestReleaseFeed::failsOnUnreadableVersionsBeforeANewerOne() {
  QFETCH(QStringList, versions);
  QFETCH(QString, running);
  QFETCH(QString, build);
  QFETCH(QString, error);
  std::vector<ChangelogItem> feed;
  for (const QString& v : versions) feed.push_back({v, 1, QDateTime::currentDateTimeUtc(), {}});
  try {
    const UpdateVerdict verdict = findNewerRelease(feed, running, build);
    QVERIFY2(error.isEmpty(), "the check did not fail");
    QVERIFY(verdict.updateAvailable);
  } catch (const ReleaseFeedError& e) {
    QVERIFY2(!error.isEmpty(), e.what());
    QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
  }
}

QTEST_APPLESS_MAIN(TestReleaseFeed)
#include "test_release_feed.moc"

// A feed from the network that is not JSON, or nested past any sense, is refused as one error.
void TestReleaseFeed::refusesFeedsThatAreNotJson_data() {
  QTest::addColumn<QString>("feed");
  QTest::addColumn<QString>("error");
  QTest::newRow("not JSON") << "<html>" << "the feed is not JSON";
  QTest::newRow("100000 levels") << QString(100000, '[') + QString(100000, ']') << "nested deeper than 64 levels";
  QTest::newRow("100000 levels, left open") << QString(100000, '[') << "nested deeper than 64 levels";
}

void TestReleaseFeed::refusesFeedsThatAreNotJson() {
  QFETCH(QString, feed);
  QFETCH(QString, error);
  try {
    parseReleaseFeed(feed);
    QFAIL("the feed was read");
  } catch (const ReleaseFeedError& e) {
    QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
  }
}
