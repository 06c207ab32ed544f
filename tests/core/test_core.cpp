// The settings record, the key theme catalogue, Observable and the JSON writer.

#include "cache.h"
#include "core/json.h"
#include "core/observable.h"
#include "core/timer_source.h"
#include "model/keystroke_theme.h"

#include <QtTest>

class TestCore : public QObject {
  Q_OBJECT
 private slots:
  void formatReal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number keeps a fraction") << 1.0 << "1.0";
    QTest::newRow("fraction") << 0.98 << "0.98";
    QTest::newRow("small exponent has no padding") << 1e-7 << "1e-7";
    QTest::newRow("large exponent has no plus") << 1e21 << "1e21";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("shortest form") << 0.1 + 0.2 << "0.30000000000000004";
  }
  void formatReal() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(::formatReal(value)), text);
    QCOMPARE(Json::parse(text.toStdString()).get<double>(), value);
  }

  void defaultDocumentIsByteExact() {
    const std::string expected =
        R"({"windows_enable_screenshot":true,"show_cursor":true,"show_keystrokes":true,)"
        R"("key_stroke_horizontal_align":0.98,"key_stroke_vertical_align":0.02,"key_stroke_display_number":1,)"
        R"("enable_sounds":true,"sound_volume":1.0,"sound_config_path":"assets/sounds/nk-cream/config.json",)"
        R"("setting_ui_theme":false,"keystroke_theme_name":"Default","keystroke_theme_scheme_name":)"
        R"({"id":"first","textColor":4294967295,"modifierKeyTextColor":null,"key":4282795590,"modifierKey":null,)"
        R"("modifierShadow":null,"shadow":4279966234,"window":4294967295},"cursor_theme":"Default",)"
        R"("cursor_size":1.0,"cursor_opacity":1.0,"cursor_color":"1EFF74","show_cursor_shortcut":true,)"
        R"("show_keystrokes_shortcut":true,"launch_at_startup":false,"hide_in_password_fields":true,)"
        R"("keystroke_filter":"all","show_mouse_clicks":false})";
    QCOMPARE(CacheState().toJson(), expected);
  }

  void recordRoundTrip() {
    CacheState s;
    s.windows_enable_screenshot = false;
    s.show_cursor = false;
    s.key_stroke_horizontal_align = 0.5;
    s.key_stroke_vertical_align = 1e-7;
    s.key_stroke_display_number = 3;
    s.enable_sounds = false;
    s.sound_volume = 2.5;
    s.sound_config_path = "assets/sounds/eg-oreo/config.json";
    s.setting_ui_theme = true;
    s.keystroke_theme_name = "Magic board";
    s.keystroke_theme_scheme_name = findKeystrokeTemplate("Info")->schemes.at(7).copyWith({.shadow = 0x80112233});
    s.cursor_theme = "Squircle Filled rotated";
    s.cursor_size = 1.5;
    s.cursor_opacity = 0.3;
    s.cursor_color = "A0B1C2";
    s.show_cursor_shortcut = false;
    s.show_keystrokes_shortcut = false;
    s.launch_at_startup = true;
    s.hide_in_password_fields = false;
    s.keystroke_filter = "shortcuts";
    s.show_mouse_clicks = true;
    const CacheState back = CacheState::fromJson(s.toJson());
    QVERIFY(back == s);
    QCOMPARE(back.toJson(), s.toJson());
  }

  void onlySchemeGivesDefaults() {
    const std::string doc = R"({"keystroke_theme_scheme_name":)" + CacheState::defaultKeystrokeScheme().toJson().dump() + "}";
    QVERIFY(CacheState::fromJson(doc) == CacheState());
  }

  // A document written before the privacy setting existed reads with it on.
  void documentWithoutPrivacySettingHidesPasswords() {
    Json doc = Json::parse(CacheState().toJson());
    doc.erase("hide_in_password_fields");
    doc["show_cursor"] = false;
    const CacheState read = CacheState::fromJson(doc.dump());
    QVERIFY(read.hide_in_password_fields);
    QVERIFY(!read.show_cursor);
  }

  // A document from before the keystroke filter and the clicks switch shows every key and no clicks.
  void documentWithoutFilterAndClicksReadsDefaults() {
    Json doc = Json::parse(CacheState().toJson());
    doc.erase("keystroke_filter");
    doc.erase("show_mouse_clicks");
    doc["show_keystrokes"] = false;
    const CacheState read = CacheState::fromJson(doc.dump());
    QCOMPARE(read.keystroke_filter, std::string("all"));
    QVERIFY(!read.show_mouse_clicks);
    QVERIFY(!read.show_keystrokes);
  }

  void rejectedDocuments_data() {
    QTest::addColumn<QString>("doc");
    const QString scheme = QString::fromStdString(CacheState::defaultKeystrokeScheme().toJson().dump());
    QTest::newRow("not json") << "{";
    QTest::newRow("not an object") << "[1,2]";
    QTest::newRow("scheme missing") << R"({"show_cursor":true})";
    QTest::newRow("integer literal for a real") << R"({"sound_volume":1,"keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("real for an integer") << R"({"key_stroke_display_number":1.0,"keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("text for a boolean") << R"({"show_cursor":"true","keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("number for the privacy switch")
        << R"({"hide_in_password_fields":0,"keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("boolean for the keystroke filter")
        << R"({"keystroke_filter":true,"keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("text for the clicks switch")
        << R"({"show_mouse_clicks":"false","keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("number for a text") << R"({"cursor_color":1,"keystroke_theme_scheme_name":)" + scheme + "}";
    QTest::newRow("scheme is text") << R"({"keystroke_theme_scheme_name":"first"})";
    QTest::newRow("scheme without window") << R"({"keystroke_theme_scheme_name":{"id":"x","textColor":1}})";
  }
  void rejectedDocuments() {
    QFETCH(QString, doc);
    QVERIFY_THROWS_EXCEPTION(std::exception, CacheState::fromJson(doc.toStdString()));
  }

  void everySchemeRoundTrips() {
    int count = 0;
    for (const auto& t : keystrokeTemplates())
      for (const auto& s : t.schemes) {
        const Json map = s.toJson();
        QCOMPARE(map.size(), std::size_t{8});
        QVERIFY(KeyThemeScheme::fromJson(map) == s);
        QVERIFY(KeyThemeScheme::fromJson(Json::parse(map.dump())) == s);
        ++count;
      }
    QCOMPARE(count, 9 + 9 + 2 + 11 + 9 + 9 + 9);
  }

  void catalogue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultId");
    QTest::addColumn<int>("schemes");
    QTest::addColumn<quint32>("defaultKey");
    QTest::newRow("Default") << "Default" << "first" << 9 << 0xFF464646u;
    QTest::newRow("Laptop") << "Laptop" << "five" << 9 << 0xFF464646u;
    QTest::newRow("Magic board") << "Magic board" << "second" << 2 << 0xFF424242u;
    QTest::newRow("GrKey takes the shared first") << "GrKey" << "first" << 11 << 0xFF464646u;
    QTest::newRow("Shadow") << "Shadow" << "first" << 9 << 0xFFFFFFFFu;
    QTest::newRow("Rounded") << "Rounded" << "eight" << 9 << 0xFF464646u;
    QTest::newRow("Info") << "Info" << "fourth" << 9 << 0xFF6C3F68u;
  }
  void catalogue() {
    QFETCH(QString, name);
    QFETCH(QString, defaultId);
    QFETCH(int, schemes);
    QFETCH(quint32, defaultKey);
    const KeyThemeTemplate* t = findKeystrokeTemplate(name.toStdString());
    QVERIFY(t);
    QCOMPARE(int(t->schemes.size()), schemes);
    QCOMPARE(QString::fromStdString(t->defaultScheme().id), defaultId);
    QCOMPARE(*t->defaultScheme().key, defaultKey);
  }
  void catalogueOrderAndSpelling() {
    QStringList names;
    for (const auto& t : keystrokeTemplates()) names << QString::fromStdString(t.name);
    QCOMPARE(names, QStringList({"Default", "Laptop", "Magic board", "GrKey", "Shadow", "Rounded", "Info"}));
    QCOMPARE(findKeystrokeTemplate("GrKey")->schemes[1].id, std::string("whewe"));
    QCOMPARE(findKeystrokeTemplate("Shadow")->schemes[3].id, std::string("twelvse"));
    QVERIFY(!findKeystrokeTemplate("default"));
  }

  void schemeMapForm() {
    const Json info = findKeystrokeTemplate("Info")->schemes.front().toJson();
    QCOMPARE(info.dump(),
             std::string(R"({"id":"first","textColor":4294967295,"modifierKeyTextColor":null,"key":4278190080,)"
                         R"("modifierKey":null,"modifierShadow":null,"shadow":null,"window":4294967295})"));
  }

  void schemeReading() {
    Json map = CacheState::defaultKeystrokeScheme().toJson();
    map["textColor"] = 0x1FF00FF00ull;  // only the low 32 bits count
    map.erase("shadow");                  // a missing optional colour is absent
    const KeyThemeScheme s = KeyThemeScheme::fromJson(map);
    QCOMPARE(s.textColor, 0xFF00FF00u);
    QVERIFY(!s.shadow.has_value());

    for (const char* member : {"textColor", "window"}) {
      Json bad = CacheState::defaultKeystrokeScheme().toJson();
      bad[member] = nullptr;
      QVERIFY_THROWS_EXCEPTION(JsonTypeError, KeyThemeScheme::fromJson(bad));
    }
    Json badOptional = CacheState::defaultKeystrokeScheme().toJson();
    badOptional["key"] = "red";
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, KeyThemeScheme::fromJson(badOptional));
    Json badId = CacheState::defaultKeystrokeScheme().toJson();
    badId["id"] = 3;
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, KeyThemeScheme::fromJson(badId));
  }

  void copyWith() {
    const KeyThemeScheme& first = CacheState::defaultKeystrokeScheme();
    const KeyThemeScheme c = first.copyWith({.shadow = 0xFF123456});
    QCOMPARE(c.id, std::string("custom"));
    QCOMPARE(*c.shadow, 0xFF123456u);
    QCOMPARE(c.key, first.key);
    QVERIFY(!c.modifierKey.has_value());
    QCOMPARE(c.textColor, first.textColor);
    QCOMPARE(c.copyWith({}).id, std::string("custom"));
  }

  // A delay beyond what the event loop's timers count still starts a timer (it was left
  // unstarted, and so never fired nor went away), and it can be cancelled.
  void longDelaysStillStartATimer() {
    QtTimerSource timers;
    bool fired = false;
    const auto handle = timers.singleShot(std::chrono::milliseconds(std::int64_t(1) << 33), [&] { fired = true; });
    QVERIFY(handle->isActive());
    handle->cancel();
    QVERIFY(!handle->isActive());
    QVERIFY(!fired);
  }

  // A timer fires once, kept handle or not; the handle of one that fired (or was cancelled) no longer
  // reaches the event loop's timer, whose number a later timer may be given.
  void timersFireOnceAndOldHandlesLeaveLaterTimersAlone() {
    QtTimerSource timers;
    int first = 0, dropped = 0, later = 0;
    const auto firstHandle = timers.singleShot(std::chrono::milliseconds(0), [&] { ++first; });
    timers.singleShot(std::chrono::milliseconds(0), [&] { ++dropped; });
    QTRY_VERIFY(first == 1 && dropped == 1);
    QVERIFY(!firstHandle->isActive());
    const auto laterHandle = timers.singleShot(std::chrono::milliseconds(0), [&] { ++later; });
    firstHandle->cancel();
    QVERIFY(laterHandle->isActive());
    QTRY_COMPARE(later, 1);
    QCoreApplication::processEvents();
    QCOMPARE(first, 1);
    QCOMPARE(dropped, 1);

    const auto cancelled = timers.singleShot(std::chrono::milliseconds(0), [&] { ++first; });
    cancelled->cancel();
    QVERIFY(!cancelled->isActive());
    const auto next = timers.singleShot(std::chrono::milliseconds(0), [&] { ++later; });
    cancelled->cancel();
    QTRY_COMPARE(later, 2);
    QCOMPARE(first, 1);
  }

  void observable() {
    QObject owner;
    Observable<int> value(1);
    int runs = 0;
    value.watch(&owner, [&] { ++runs; });
    value.set(1);
    QCOMPARE(runs, 0);  // equal: no notification
    value.set(2);
    QCOMPARE(runs, 1);
    QCOMPARE(value.previous(), 1);
    value.set(2, true);
    QCOMPARE(runs, 2);  // forced
    value.mutableValue() = 5;
    value.setForce();
    QCOMPARE(runs, 3);

    auto* shortLived = new QObject;
    int otherRuns = 0;
    value.watch(shortLived, [&] { ++otherRuns; });
    delete shortLived;
    value.set(9);
    QCOMPARE(otherRuns, 0);  // its owner is gone
    QCOMPARE(value.watcherCount(), 1);
  }
};

QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
