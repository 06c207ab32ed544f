// JSON from outside the process: size and depth limits, linear reading of wide objects, and the
// texts our readers refuse.

#include "core/json.h"

#include <QtTest>

namespace {

std::string nested(int levels, const std::string& tail = {}) {
  return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']') + tail;
}

std::string manyKeys(int count) {
  std::string text = "{";
  for (int i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i % 10);
  return text + "}";
}

}  // namespace

class TestJsonInput : public QObject {
  Q_OBJECT

 private slots:
  void refusedTexts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");  // part of the message
    QTest::newRow("100000 levels, then a member") << QByteArray::fromStdString(nested(100000, ",{\"a\":1}"))
                                                 << "nested deeper than 64 levels";
    QTest::newRow("65 levels") << QByteArray::fromStdString(nested(65)) << "nested deeper than 64 levels";
    QTest::newRow("65 levels of objects")
        << QByteArray::fromStdString([] {
             std::string t;
             for (int i = 0; i < 65; ++i) t += "{\"a\":";
             return t + "1" + std::string(65, '}');
           }())
        << "nested deeper than 64 levels";
    QTest::newRow("over the size limit") << QByteArray(1024 * 1024 + 1, ' ') << "exceeds the limit of 1048576";
    QTest::newRow("not JSON") << QByteArray("{\"a\":") << "parse error";
    QTest::newRow("two documents") << QByteArray("{} {}") << "parse error";
    QTest::newRow("invalid UTF-8 in a text") << QByteArray("\"\xff\xfe\"") << "parse error";
    QTest::newRow("empty") << QByteArray() << "parse error";
    QTest::newRow("a number beyond double") << QByteArray("[1e400]") << "number overflow";
  }
  void refusedTexts() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    for (bool ordered : {false, true}) {
      try {
        if (ordered)
          parseJsonInput<Json>(text.toStdString());
        else
          parseJsonInput<PlainJson>(text.toStdString());
        QFAIL("accepted");
      } catch (const JsonInputError& e) {
        QVERIFY2(QString(e.what()).contains(error), e.what());
      }
    }
  }

  void depthUpToTheLimitIsRead() {
    const PlainJson deep = parseJsonInput<PlainJson>(nested(64));
    QVERIFY(deep.is_array());
    const Json shallow = parseJsonInput<Json>(nested(3), {16, 3});
    QCOMPARE(shallow.dump(), std::string("[[[]]]"));
  }

  // A wide object reads whole, in the order written for the ordered type.
  void wideObjects() {
    const std::string text = manyKeys(95000);
    QVERIFY(text.size() < 1024 * 1024);
    const Json ordered = parseJsonInput<Json>(text);
    QCOMPARE(ordered.size(), std::size_t(95000));
    QCOMPARE(ordered.begin().key(), std::string("0"));
    QCOMPARE((--ordered.end()).key(), std::string("94999"));
    QCOMPARE(ordered.at("51234").get<int>(), 4);
    const PlainJson plain = parseJsonInput<PlainJson>(text);
    QCOMPARE(plain.size(), std::size_t(95000));
    QCOMPARE(plain.at("94998").get<int>(), 8);
  }

  // A repeated name keeps its first place and takes its last value, in either type.
  void repeatedNames() {
    const std::string text = R"({"a":1,"b":{"x":[1,{"y":2}]},"a":3})";
    const Json ordered = parseJsonInput<Json>(text);
    QCOMPARE(ordered.dump(), std::string(R"({"a":3,"b":{"x":[1,{"y":2}]}})"));
    QCOMPARE(parseJsonInput<PlainJson>(text).dump(), std::string(R"({"a":3,"b":{"x":[1,{"y":2}]}})"));
  }

  void numbersKeepTheirKind() {
    const Json j = parseJsonInput<Json>(R"([1, 1.0, -5, 18446744073709551615, 1e300])");
    QVERIFY(j[0].is_number_integer());
    QVERIFY(j[1].is_number_float());
    QVERIFY(isSignedInteger(j[2]));
    QVERIFY(j[3].is_number_unsigned() && !isSignedInteger(j[3]));
    QVERIFY(j[4].is_number_float());
  }

  void utf8_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ASCII") << QByteArray("assets/sounds") << true;
    QTest::newRow("two, three and four bytes") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9") << true;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    QTest::newRow("cut short") << QByteArray("\xe2\x82") << false;
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("0xFF") << QByteArray("a\xff") << false;
  }
  void utf8() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidUtf8(std::string_view(text.constData(), std::size_t(text.size()))), valid);
  }
};

QTEST_GUILESS_MAIN(TestJsonInput)
#include "test_json_input.moc"
