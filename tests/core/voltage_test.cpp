/*
 * Checks the arithmetic from a code, an offset and a full scale to volts, and two ways of writing
 * voltages. The rows fit code * fullScale / 1024 + offset * fullScale / 200, so one offset step is
 * half a percent of the full scale. conversion() passes the result of codeToVolts straight to
 * formatVoltage, so a failing row may come from either. offsetLabels() looks at the offset alone,
 * written with two decimals and a unit, under a comma locale and a point locale.
 */
#include "core/voltage.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
const QLocale ru(QLocale::Russian, QLocale::Russia);
}

class VoltageTest : public QObject
{
    Q_OBJECT
private slots:
    void conversion_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("zero") << 0 << 0 << 10 << "0";
        QTest::newRow("half scale") << 512 << 0 << 10 << "5";
        // One code step at 10 V is 10 / 1024 = 0.009765625, and the text keeps all of its digits;
        // rounding in formatVoltage would show up here.
        QTest::newRow("one above half") << 513 << 0 << 10 << "5,009765625";
        QTest::newRow("top code") << 1023 << 0 << 10 << "9,990234375";
        QTest::newRow("one offset step") << 0 << 1 << 10 << "0,05";
        QTest::newRow("offset -100") << 1023 << -100 << 10 << "4,990234375";
        // 9.990234375 + 100 * 10 / 200 = 14.990234375, above the full scale and left so.
        QTest::newRow("offset +100 is not clipped") << 1023 << 100 << 10 << "14,990234375";
        QTest::newRow("disabled input keeps its offset") << 0 << 20 << 10 << "1";
        QTest::newRow("offset -3") << 0 << -3 << 10 << "-0,15";
        // Both terms are multiplied by the full scale, so 0 gives 0 whatever the code and offset
        // are.
        QTest::newRow("full scale 0") << 700 << 5 << 0 << "0";
        QTest::newRow("negative full scale") << 512 << 0 << -10 << "-5";
        QTest::newRow("code above 10 bits") << 65535 << 0 << 10 << "639,990234375";
        // Both terms with another full scale: 100 * 12 / 1024 = 1.171875 and 7 * 12 / 200 = 0.42.
        QTest::newRow("full scale 12") << 100 << 7 << 12 << "1,591875";
        // clang-format on
    }
    void conversion()
    {
        QFETCH(int, code);
        QFETCH(int, offset);
        QFETCH(int, fullScale);
        QFETCH(QString, text);
        QCOMPARE(formatVoltage(codeToVolts(code, offset, fullScale), ru), text);
    }

    void offsetLabels_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("point");
        // clang-format off
        QTest::newRow("+1") << 1 << 10 << "0,05 В" << "0.05 В";
        QTest::newRow("-3") << -3 << 10 << "-0,15 В" << "-0.15 В";
        QTest::newRow("+100") << 100 << 10 << "5,00 В" << "5.00 В";
        QTest::newRow("0") << 0 << 10 << "0,00 В" << "0.00 В";
        QTest::newRow("half away from zero") << 1 << 1 << "0,01 В" << "0.01 В"; // 0.005
        // The rounding is symmetric: -1 * 1 / 200 = -0.005 goes to -0.01, away from zero like its
        // positive twin.
        QTest::newRow("negative half") << -1 << 1 << "-0,01 В" << "-0.01 В";
        QTest::newRow("-100 at 10 V") << -100 << 10 << "-5,00 В" << "-5.00 В";
        // clang-format on
    }
    void offsetLabels()
    {
        QFETCH(int, offset);
        QFETCH(int, fullScale);
        QFETCH(QString, comma);
        QFETCH(QString, point);
        // The same offset is written under two locales; the decimal separator is the one thing
        // that may differ between the two texts.
        QCOMPARE(offsetLabelText(offset, fullScale, ru), comma);
        QCOMPARE(offsetLabelText(offset, fullScale, QLocale::c()), point);
    }
};

ORTAVIX_TEST(VoltageTest)
#include "voltage_test.moc"
