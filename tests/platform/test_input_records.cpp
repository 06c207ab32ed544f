// The records between tappora-input and Tappora: what the helper makes of kernel events, and what
// the reader accepts of a byte stream.

#include <linux/input-event-codes.h>

#include <QtTest>

#include "platform/evdev/input_records.h"

using namespace input_records;
Q_DECLARE_METATYPE(input_records::RawEvent)

namespace {

std::vector<Record> decodeAll(const std::vector<unsigned char>& bytes, std::size_t piece, int* dropped = nullptr) {
  Decoder decoder;
  std::vector<Record> out;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    decoder.feed(bytes.data() + at, std::min(piece, bytes.size() - at), [&](const Record& r) { out.push_back(r); });
  if (dropped) *dropped = decoder.dropped();
  return out;
}

std::vector<unsigned char> bytesOf(const std::vector<Record>& records) {
  std::vector<unsigned char> out;
  for (const Record& r : records) {
    const auto b = encode(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace

class TestInputRecords : public QObject {
  Q_OBJECT

 private slots:
  // Whatever pieces the pipe delivers them in, the records come out whole and in order.
  void recordsSurviveAnySplit_data() {
    QTest::addColumn<int>("piece");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("three bytes") << 3;
    QTest::newRow("one record") << 4;
    QTest::newRow("seven bytes") << 7;
    QTest::newRow("all at once") << 1000;
  }
  void recordsSurviveAnySplit() {
    QFETCH(int, piece);
    const std::vector<Record> sent = {{Kind::devices, deviceDenied, 2},
                                      {Kind::key, 1, KEY_A},
                                      {Kind::key, 1, KEY_KPENTER},
                                      {Kind::button, 1, BTN_MIDDLE},
                                      {Kind::key, 0, KEY_MICMUTE},
                                      {Kind::button, 0, BTN_MIDDLE},
                                      {Kind::key, 0, 0x2BF}};
    QCOMPARE(decodeAll(bytesOf(sent), static_cast<std::size_t>(piece)), sent);
  }

  // A record no helper writes is dropped, and those around it still arrive.
  void invalidRecordsAreDropped_data() {
    QTest::addColumn<std::vector<unsigned char>>("bad");
    QTest::newRow("unknown kind") << std::vector<unsigned char>{9, 1, KEY_A, 0};
    QTest::newRow("kind zero") << std::vector<unsigned char>{0, 1, KEY_A, 0};
    QTest::newRow("repeat value") << std::vector<unsigned char>{1, 2, KEY_A, 0};
    QTest::newRow("key zero") << std::vector<unsigned char>{1, 1, 0, 0};
    QTest::newRow("button as key") << std::vector<unsigned char>{1, 1, 0x10, 0x01};
    QTest::newRow("side button") << std::vector<unsigned char>{2, 1, 0x13, 0x01};
    QTest::newRow("key as button") << std::vector<unsigned char>{2, 1, KEY_A, 0};
    QTest::newRow("code past the keys") << std::vector<unsigned char>{1, 1, 0x00, 0x03};
    QTest::newRow("unknown device flag") << std::vector<unsigned char>{3, 0x80, 1, 0};
  }
  void invalidRecordsAreDropped() {
    QFETCH(std::vector<unsigned char>, bad);
    std::vector<unsigned char> stream = bytesOf({{Kind::key, 1, KEY_Q}});
    stream.insert(stream.end(), bad.begin(), bad.end());
    const std::vector<unsigned char> after = bytesOf({{Kind::key, 0, KEY_Q}});
    stream.insert(stream.end(), after.begin(), after.end());
    int dropped = 0;
    QCOMPARE(decodeAll(stream, 5, &dropped), (std::vector<Record>{{Kind::key, 1, KEY_Q}, {Kind::key, 0, KEY_Q}}));
    QCOMPARE(dropped, 1);
  }

  // What the helper passes on of a device's events.
  void filterTakesPressesAndReleasesOnly_data() {
    QTest::addColumn<RawEvent>("event");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<int>("kind");
    QTest::newRow("key down") << RawEvent{EV_KEY, KEY_A, 1} << true << int(Kind::key);
    QTest::newRow("key up") << RawEvent{EV_KEY, KEY_A, 0} << true << int(Kind::key);
    QTest::newRow("auto-repeat") << RawEvent{EV_KEY, KEY_A, 2} << false << 0;
    QTest::newRow("media key") << RawEvent{EV_KEY, KEY_PLAYPAUSE, 1} << true << int(Kind::key);
    QTest::newRow("left button") << RawEvent{EV_KEY, BTN_LEFT, 1} << true << int(Kind::button);
    QTest::newRow("right button") << RawEvent{EV_KEY, BTN_RIGHT, 0} << true << int(Kind::button);
    QTest::newRow("side button") << RawEvent{EV_KEY, BTN_SIDE, 1} << false << 0;
    QTest::newRow("touch") << RawEvent{EV_KEY, BTN_TOUCH, 1} << false << 0;
    QTest::newRow("pad button") << RawEvent{EV_KEY, BTN_TRIGGER_HAPPY1, 1} << false << 0;
    QTest::newRow("pointer motion") << RawEvent{EV_REL, REL_X, 5} << false << 0;
    QTest::newRow("wheel") << RawEvent{EV_REL, REL_WHEEL, 1} << false << 0;
    QTest::newRow("scan code") << RawEvent{EV_MSC, MSC_SCAN, 30} << false << 0;
    QTest::newRow("sync") << RawEvent{EV_SYN, SYN_REPORT, 0} << false << 0;
    QTest::newRow("odd value") << RawEvent{EV_KEY, KEY_A, 7} << false << 0;
  }
  void filterTakesPressesAndReleasesOnly() {
    QFETCH(RawEvent, event);
    QFETCH(bool, passed);
    QFETCH(int, kind);
    InputEventFilter filter;
    const std::optional<Record> r = filter.take(event);
    QCOMPARE(r.has_value(), passed);
    if (!r) return;
    QCOMPARE(int(r->kind), kind);
    QCOMPARE(r->code, event.code);
    QCOMPARE(int(r->value), event.value);
  }

  // A device that goes away with keys and a button held lets go of exactly those.
  void releaseAllLetsGoOfWhatIsHeld() {
    InputEventFilter filter;
    for (RawEvent e : {RawEvent{EV_KEY, KEY_LEFTCTRL, 1}, RawEvent{EV_KEY, KEY_C, 1}, RawEvent{EV_KEY, KEY_C, 0},
                       RawEvent{EV_KEY, BTN_LEFT, 1}})
      filter.take(e);
    std::vector<Record> released;
    filter.releaseAll([&](const Record& r) { released.push_back(r); });
    std::sort(released.begin(), released.end(), [](const Record& a, const Record& b) { return a.code < b.code; });
    QCOMPARE(released, (std::vector<Record>{{Kind::key, 0, KEY_LEFTCTRL}, {Kind::button, 0, BTN_LEFT}}));
    released.clear();
    filter.releaseAll([&](const Record& r) { released.push_back(r); });
    QVERIFY(released.empty());
  }
};

QTEST_GUILESS_MAIN(TestInputRecords)
#include "test_input_records.moc"
