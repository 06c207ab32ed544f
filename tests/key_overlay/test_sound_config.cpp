// The pack format: the reader's checks, the single-pack look-ups, the key table, asset paths.

#include <QCoro/QCoroTask>
#include <QtTest>
#include <set>

#include "key_overlay/sound_pack.h"
#include "key_overlay/sound_map.h"
#include "sound_test_support.h"

using namespace std::chrono_literals;

namespace {
const char* goodSingle = R"({"id":"t","name":"T","key_define_type":"single","includes_numpad":true,
  "sound":"keys.ogg","defines":{"30":[1200,150],"29":[10,null],"1":"oops","2":[1,2,3],"3":[1.5,2],"4":null}})";
const char* goodMulti = R"({"id":"t","name":"T","key_define_type":"multi","includes_numpad":false,
  "sound":"","defines":{"30":"a.ogg","48":null},"extra":[1]})";
}  // namespace

class TestSoundConfig : public QObject {
  Q_OBJECT

 private slots:
  void readsBothKinds() {
    const SoundConfig single = SoundConfig::fromText(goodSingle);
    QCOMPARE(single.keyDefineType, KeyDefineType::single);
    QCOMPARE(single.path, std::string("keys.ogg"));
    QVERIFY(single.definesSingle && !single.definesMulti);

    const SoundConfig multi = SoundConfig::fromText(goodMulti);
    QCOMPARE(multi.keyDefineType, KeyDefineType::multi);
    QVERIFY(multi.definesMulti && !multi.definesSingle);
    QVERIFY((*multi.definesMulti)["48"].is_null());
    QCOMPARE((*multi.definesMulti)["30"].get<std::string>(), std::string("a.ogg"));
  }

  void rejectsBadConfigs_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");  // "type" for a type error, else the exact message
    const QString base =
        R"({"id":"t","name":"T","key_define_type":"single","includes_numpad":true,"sound":"k.ogg","defines":{}})";
    auto with = [&](const QString& member, const QString& value) {
      QString t = base;
      const QRegularExpression re("\"" + member + "\":(\"[^\"]*\"|true|\\{\\})");
      return t.replace(re, "\"" + member + "\":" + value);
    };
    auto without = [&](const QString& member) {
      QString t = base;
      const QString m = "\"" + member + "\":(\"[^\"]*\"|true|\\{\\})";
      return t.replace(QRegularExpression(m + ",|," + m), "");
    };
    QTest::newRow("capital Single") << with("key_define_type", "\"Single\"") << "Invalid key define type: Single";
    QTest::newRow("empty kind") << with("key_define_type", "\"\"") << "Invalid key define type: ";
    QTest::newRow("kind not a string") << with("key_define_type", "1") << "type";
    QTest::newRow("id a number") << with("id", "7") << "type";
    QTest::newRow("name missing") << without("name") << "type";
    QTest::newRow("numpad as text") << with("includes_numpad", "\"true\"") << "type";
    QTest::newRow("numpad missing") << without("includes_numpad") << "type";
    QTest::newRow("sound null") << with("sound", "null") << "type";
    QTest::newRow("sound missing in multi") << without("sound").replace("\"single\"", "\"multi\"") << "type";
    QTest::newRow("defines a list") << with("defines", "[]") << "type";
    QTest::newRow("defines missing") << without("defines") << "type";
    QTest::newRow("not an object") << "[1,2]"
                                   << "type";
    QTest::newRow("not JSON") << "{\"id\":"
                              << "parse";
    QTest::newRow("defines nested 100000 levels")
        << with("defines", "{\"30\":" + QString(100000, '[') + QString(100000, ']') + "}") << "parse";
    QTest::newRow("200000 keys, over the size limit") << with("defines", [] {
      QString d = "{";
      for (int i = 0; i < 200000; ++i) d += (i ? ",\"" : "\"") + QString::number(i) + "\":[0,1]";
      return d + "}";
    }()) << "parse";
  }
  void rejectsBadConfigs() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    try {
      SoundConfig::fromText(text.toStdString());
      QFAIL("accepted");
    } catch (const JsonTypeError&) {
      QCOMPARE(error, QString("type"));
    } catch (const JsonInputError&) {
      QCOMPARE(error, QString("parse"));
    } catch (const std::invalid_argument& e) {
      QCOMPARE(QString(e.what()), error);
    }
  }

  // A wide configuration within the size limit reads whole, in its order.
  void wideConfigsRead() {
    std::string defines;
    for (int i = 0; i < 40000; ++i) defines += (i ? ",\"" : "\"") + std::to_string(i) + "\":\"" + std::to_string(i) + ".wav\"";
    const SoundConfig c = SoundConfig::fromText(
        R"({"id":"w","name":"W","key_define_type":"multi","includes_numpad":false,"sound":"","defines":{)" + defines + "}}");
    QCOMPARE(c.definesMulti->size(), std::size_t(40000));
    QCOMPARE(c.definesMulti->begin().key(), std::string("0"));
    QCOMPARE((--c.definesMulti->end()).key(), std::string("39999"));
  }

  void lookUpsOfSinglePacks_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fails");
    QTest::newRow("defined") << "30" << 1200 << 150 << false;
    QTest::newRow("null length") << "29" << 10 << 0 << false;
    QTest::newRow("define null") << "4" << 0 << 0 << false;
    QTest::newRow("undefined") << "57" << 0 << 0 << false;
    QTest::newRow("key outside the table") << "null" << 0 << 0 << false;
    QTest::newRow("a text") << "1" << 0 << 0 << true;
    QTest::newRow("three items") << "2" << 0 << 0 << true;
    QTest::newRow("a real") << "3" << 0 << 0 << true;
  }
  void lookUpsOfSinglePacks() {
    QFETCH(QString, code);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, fails);
    const SoundConfig config = SoundConfig::fromText(goodSingle);
    const std::string c = code.toStdString();
    if (fails) {
      QVERIFY_THROWS_EXCEPTION(JsonTypeError, config.getStartTime(c));
      return;
    }
    QCOMPARE(config.getStartTime(c), std::chrono::milliseconds(start));
    QCOMPARE(config.getDuration(c), std::chrono::milliseconds(length));
  }

  void keyTable() {
    QCOMPARE(keyToSoundInt().size(), std::size_t(110));
    QCOMPARE(keyToSoundIntEntries().size(), std::size_t(110));
    std::set<KeyCode> keys;
    for (const auto& [k, c] : keyToSoundIntEntries()) keys.insert(k);
    QCOMPARE(keys.size(), std::size_t(110));  // no key twice
    // Keys that share a code share a sound.
    QCOMPARE(soundCodeText(KeyCode::ControlRight), soundCodeText(KeyCode::ControlLeft));
    QCOMPARE(soundCodeText(KeyCode::MetaLeft), std::string("56"));
    QCOMPARE(soundCodeText(KeyCode::MetaRight), soundCodeText(KeyCode::AltLeft));
    QCOMPARE(soundCodeText(KeyCode::Fn), soundCodeText(KeyCode::Insert));
    QCOMPARE(soundCodeText(KeyCode::Clear), soundCodeText(KeyCode::NumLock));
    // Extended keys carry 0xE00, the arrows 0xE000.
    QCOMPARE(soundCodeText(KeyCode::PrintScreen), std::string("3639"));
    QCOMPARE(soundCodeText(KeyCode::AltRight), std::string("3640"));
    QCOMPARE(soundCodeText(KeyCode::Alt), std::string("3677"));
    QCOMPARE(soundCodeText(KeyCode::ArrowUp), std::string("57416"));
    QCOMPARE(soundCodeText(KeyCode::ArrowDown), std::string("57424"));
    QCOMPARE(soundCodeText(KeyCode::NumpadEnter), std::string("3612"));
    QCOMPARE(soundCodeText(KeyCode::KeyA), std::string("30"));
    QCOMPARE(soundCodeText(KeyCode::Numpad0), std::string("82"));
    // Keys outside the table.
    QCOMPARE(soundCodeText(KeyCode::MediaPlay), std::string("null"));
    QCOMPARE(soundCodeText(KeyCode::Control), std::string("null"));
    QCOMPARE(soundCodeText(KeyCode::F16), std::string("null"));
  }

  // A character that the label table lacks sounds like the key at its place on a US keyboard.
  void charactersSoundLikeTheirUsPlace_data() {
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("usKey");
    QTest::addColumn<QString>("code");
    using K = KeyCode;
    QTest::newRow("Ж on the ; key") << uint(U'ж') << int(K::Semicolon) << "39";
    QTest::newRow("ö on the ; key") << uint(U'ö') << int(K::Semicolon) << "39";
    QTest::newRow("ß on the - key") << uint(U'ß') << int(K::Minus) << "12";
    QTest::newRow("& on the 1 key") << uint(U'&') << int(K::Digit1) << "2";
    QTest::newRow("# on the backslash key") << uint(U'#') << int(K::Backslash) << "43";
    QTest::newRow("Т on the N key") << uint(U'т') << int(K::KeyN) << "49";
  }
  void charactersSoundLikeTheirUsPlace() {
    QFETCH(uint, character);
    QFETCH(int, usKey);
    QFETCH(QString, code);
    QCOMPARE(soundCodeText(Key::typed(character, static_cast<KeyCode>(usKey))), code.toStdString());
  }

  void packList() {
    QCOMPARE(SoundPaths::values().size(), std::size_t(12));
    QCOMPARE(SoundPaths(SoundPaths::nkCream).path(), std::string("assets/sounds/nk-cream/config.json"));
    QCOMPARE(SoundPaths(SoundPaths::toprePurpleHybridPbt).label(),
             std::string_view("Topre Purple Hybrid - PBT keycaps"));
    QCOMPARE(SoundPaths(SoundPaths::cherrymxBlackAbs).toString(), std::string("SoundPaths.cherrymxBlackAbs"));
    QCOMPARE(SoundPaths::values().back(), SoundPaths::toprePurpleHybridPbt);
    QCOMPARE(KeyDefineType(KeyDefineType::multi).toString(), std::string("KeyDefineType.multi"));
    QCOMPARE(SoundPaths::fromPath("assets/sounds/eg-oreo/config.json"), std::optional<SoundPaths>(SoundPaths::egOreo));
  }

  // Config paths that would leave the asset directory are missing assets, even when the file exists.
  void assetPathsStayInside_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("inside") << "assets/sounds/p/config.json" << true;
    QTest::newRow("missing") << "assets/sounds/q/config.json" << false;
    QTest::newRow("step up") << "assets/../outside/config.json" << false;
    QTest::newRow("step up with backslash") << "assets\\..\\..\\outside\\config.json" << false;
    QTest::newRow("absolute") << "@ABS@/outside/config.json" << false;
    QTest::newRow("drive") << "C:/outside/config.json" << false;
  }
  void assetPathsStayInside() {
    QFETCH(QString, path);
    QFETCH(bool, found);
    QTemporaryDir dir;
    const QString root = dir.path() + "/app";
    writeText(root + "/assets/sounds/p/config.json", goodSingle);
    writeText(dir.path() + "/outside/config.json", goodSingle);
    path.replace("@ABS@", dir.path());
    auto task = SoundConfig::fromFile(path.toStdString(), SoundAssetDir(root));
    if (found) {
      QCOMPARE(runTaskFor(std::move(task)).path, std::string("keys.ogg"));
    } else {
      try {
        runTaskFor(std::move(task));
        QFAIL("read");
      } catch (const AssetError& e) {
        QCOMPARE(QString(e.what()), "Unable to load asset: " + path);
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestSoundConfig)
#include "test_sound_config.moc"
