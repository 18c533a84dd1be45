// The rules a settings record gives: a stored threshold is taken as its
// field shows it, so the windows and the service switch at the same volts.

#include "core/number_text.h"
#include "supervision/supervision_settings.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

class SupervisionSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void storedThresholds_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("taken");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // clang-format off
        QTest::newRow("typed value kept") << 2.5 << 2.5;
        QTest::newRow("17 digits to 15") << 0.12345678901234568 << 0.123456789012346;
        QTest::newRow("sum off by an ulp") << 0.1 + 0.2 << 0.3;
        QTest::newRow("tiny") << 1e-5 << 1e-5;
        QTest::newRow("not a number") << nan << 10.0;
        QTest::newRow("infinite") << -inf << 10.0;
        // clang-format on
    }
    void storedThresholds()
    {
        QFETCH(double, stored);
        QFETCH(double, taken);
        QCOMPARE(storedThreshold(stored, 10), taken);
        // What the field shows reads back as the same number.
        if (std::isfinite(stored))
            QCOMPARE(parseFloatOr(formatGeneral(stored), 10), taken);
    }
};

ORTAVIX_TEST(SupervisionSettingsTest)
#include "supervision_settings_test.moc"
