// The twelve packs that the build generates: they parse, their files decode without clipping,
// the single packs give every key of the table a sound, and loading them through the player works.

#include <QtTest>
#include <set>

#include "fake_timer_source.h"
#include "key_overlay/sound_handler.h"
#include "audio/sound_decoder.h"
#include "sound_test_support.h"

class TestSoundPacks : public QObject {
  Q_OBJECT

  const SoundAssetDir assets{TAPPORA_TEST_APP_DIR};

 private slots:
  void packs_data() {
    QTest::addColumn<int>("pack");
    for (SoundPaths p : SoundPaths::values()) QTest::newRow(std::string(p.name()).c_str()) << int(p);
  }
  void packs() {
    QFETCH(int, pack);
    const SoundPaths p = static_cast<SoundPaths::Value>(pack);
    const SoundConfig config = runTaskFor(SoundConfig::fromFile(p.path(), assets));
    const std::string folder(p.folder());

    auto decode = [&](const std::string& name) {
      const auto file = assets.resolve(folder + "/" + name);
      const DecodedSound d = decodeSoundFile(file.value_or(QString()), 48000);
      if (!d.data) qFatal("%s", d.error.c_str());
      // Volume 1.0 never clips: the loudest sample stays clear of full scale.
      const auto [lo, hi] = std::minmax_element(d.data->samples.begin(), d.data->samples.end());
      if (*hi >= 32767 || *lo <= -32768) qFatal("%s/%s reaches full scale", folder.c_str(), name.c_str());
      return d.data;
    };

    std::set<int> codes;
    for (const auto& [key, code] : keyToSoundIntEntries()) codes.insert(code);
    if (config.keyDefineType == KeyDefineType::single) {
      const auto data = decode(config.path);
      const auto length = std::chrono::milliseconds(data->frames() / 48);
      for (int code : codes) {
        const auto start = config.getStartTime(std::to_string(code));
        const auto duration = config.getDuration(std::to_string(code));
        QVERIFY2(duration.count() > 50, qPrintable(QString("code %1 has no sound").arg(code)));
        QVERIFY(start + duration <= length);
        // The stretch holds a sound, not silence.
        std::int16_t peak = 0;
        for (auto f = start.count() * 48; f < (start + duration).count() * 48; ++f)
          peak = std::max<std::int16_t>(peak, std::int16_t(std::abs(data->samples[std::size_t(f)])));
        QVERIFY2(peak > 3000, qPrintable(QString("code %1 is nearly silent").arg(code)));
      }
    } else {
      int files = 0, nulls = 0;
      for (const auto& [code, name] : config.definesMulti->items()) {
        QVERIFY(codes.count(std::stoi(code)));
        if (name.is_null()) {
          ++nulls;
          continue;
        }
        QVERIFY(decode(name.get<std::string>())->frames() > 48 * 50);
        ++files;
      }
      QVERIFY(files > 80);
      QVERIFY(nulls > 0);
    }
  }

  // The packs sound different from each other: brightness (zero crossings) of the key A.
  void packsDiffer() {
    std::map<std::string, double> crossings;
    for (SoundPaths p : SoundPaths::values()) {
      const SoundConfig config = runTaskFor(SoundConfig::fromFile(p.path(), assets));
      const std::string folder(p.folder());
      std::shared_ptr<SoundData> data;
      long from = 0, to = 0;
      if (config.keyDefineType == KeyDefineType::single) {
        data = decodeSoundFile(*assets.resolve(folder + "/" + config.path), 48000).data;
        from = long(config.getStartTime("30").count() * 48);
        to = from + long(config.getDuration("30").count() * 48);
      } else {
        data = decodeSoundFile(*assets.resolve(folder + "/" + (*config.definesMulti)["30"].get<std::string>()), 48000)
                   .data;
        to = long(data->frames());
      }
      int n = 0;
      for (long f = from + 1; f < to; ++f)
        n += (data->samples[std::size_t(f - 1)] < 0) != (data->samples[std::size_t(f)] < 0);
      crossings[std::string(p.name())] = n;
    }
    // ABS caps ring brighter than PBT, the cream and Topre packs are the deepest.
    QVERIFY(crossings["cherrymxRedAbs"] > crossings["cherrymxRedPbt"]);
    QVERIFY(crossings["cherrymxBlueAbs"] > crossings["cherrymxBluePbt"]);
    QVERIFY(crossings["cherrymxRedPbt"] > crossings["nkCream"]);
    QVERIFY(crossings["cherrymxBrownPbt"] > crossings["toprePurpleHybridPbt"]);
  }

  void theDefaultPackLoadsAndPlays() {
    Observable<CacheState> cacheState{CacheState{}};
    FakeTimerSource timers;
    auto engine = std::make_shared<MixerAudioEngine>(std::make_unique<ManualAudioOutput>());
    SoundHandler handler(engine, cacheState, timers, assets);
    handler.init();
    runTaskFor(handler.loadConfig(cacheState.value().sound_config_path));
    runTaskFor(handler.playKey(KeyCode::KeyA));
    const auto out = renderFrames(engine->mixer(), 4800);
    QVERIFY(std::any_of(out.begin(), out.end(), [](std::int16_t v) { return std::abs(v) > 3000; }));
  }
};

QTEST_GUILESS_MAIN(TestSoundPacks)
#include "test_sound_packs.moc"
