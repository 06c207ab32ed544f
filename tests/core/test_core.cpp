#include "core/json.h"

#include <QtTest>

class TestCore : public QObject {
  Q_OBJECT
 private slots:
  void formatReal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1.0 << "1.0";
    QTest::newRow("fraction") << 0.98 << "0.98";
    QTest::newRow("tiny") << 1e-7 << "1e-7";
  }
  void formatReal() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(::formatReal(value)), text);
  }
};

QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
