/*
 * Checks the conversion of a measured voltage into a displayed reading along the straight line
 * through two points, each a voltage and a value typed as text. readingScaleFrom() turns the four
 * texts into a scale, and scaledReading() applies it to the voltage. The two kinds of text are
 * treated differently: a scale box that can't be read counts as 0, while a bad voltage raises
 * AppError. When the two scale voltages are equal there is no line, and the result is empty.
 */
#include "core/app_error.h"
#include "settings/reading_scale.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
// The boxes' texts and a voltage typed, all in the test programs' Russian
// regional format.
std::optional<double> readingOf(const ScaleTexts &texts, const QString &volts)
{
    // read() itself doesn't raise an error for a bad text; that comes only once scaledReading()
    // needs the number, which the equal-voltage case relies on.
    return scaledReading(readingScaleFrom(texts), TypedNumber<double>::read(volts));
}
} // namespace

class ReadingScaleTest : public QObject
{
    Q_OBJECT
private slots:
    void line_data()
    {
        QTest::addColumn<QString>("upperVolts");
        QTest::addColumn<QString>("upperValue");
        QTest::addColumn<QString>("lowerVolts");
        QTest::addColumn<QString>("lowerValue");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<double>("reading");
        // clang-format off
        QTest::newRow("between the points") << "5"
                                            << "100"
                                            << "1"
                                            << "0"
                                            << "3" << 50.0;
        // The line isn't clamped at its points: (0.5 - 1) * 25 = -12.5.
        QTest::newRow("below: extrapolated") << "5"
                                             << "100"
                                             << "1"
                                             << "0"
                                             << "0,5" << -12.5;
        QTest::newRow("above: extrapolated") << "5"
                                             << "100"
                                             << "1"
                                             << "0"
                                             << "6" << 125.0;
        // "Upper" and "lower" are only names for the two points; exchanging them changes the sign
        // of both differences and leaves the slope as it was.
        QTest::newRow("swapped points, same line") << "1"
                                                   << "0"
                                                   << "5"
                                                   << "100"
                                                   << "3" << 50.0;
        // The slope is -10 per volt, starting from 100 at 0 V: 100 - 2.5 * 10 = 75.
        QTest::newRow("falling line") << "10"
                                      << "0"
                                      << "0"
                                      << "100"
                                      << "2,5" << 75.0;
        // The voltage is 5 + 10/1024, which a double holds exactly, so no rounding enters with the
        // input.
        QTest::newRow("first run is the identity") << "10"
                                                   << "10"
                                                   << "0"
                                                   << "0"
                                                   << "5,009765625" << 5.009765625;
        // The unreadable upper value becomes 0 like the lower one, so the line is flat at 0.
        QTest::newRow("a value box that is no number is 0") << "10"
                                                            << "x"
                                                            << "0"
                                                            << "0"
                                                            << "5" << 0.0;
        // The lower point becomes (0 V, 0), which gives a slope of 8 / 4 = 2 and a reading of 2 at
        // 1 V.
        QTest::newRow("a voltage box that is no number is 0") << "4"
                                                              << "8"
                                                              << "?"
                                                              << "0"
                                                              << "1" << 2.0;
        // clang-format on
    }
    void line()
    {
        QFETCH(QString, upperVolts);
        QFETCH(QString, upperValue);
        QFETCH(QString, lowerVolts);
        QFETCH(QString, lowerValue);
        QFETCH(QString, volts);
        QFETCH(double, reading);
        // ScaleTexts is filled by position: both voltages first, then both values. The data
        // columns are ordered point by point, so the two middle ones change places here.
        const std::optional<double> r =
            readingOf({upperVolts, lowerVolts, upperValue, lowerValue}, volts);
        // Has to be checked before the dereference below, as an empty optional holds no number to
        // read.
        QVERIFY(r.has_value());
        QCOMPARE(*r, reading);
    }

    void equalVoltagesLeaveTheReading_data()
    {
        QTest::addColumn<QString>("upperVolts");
        QTest::addColumn<QString>("lowerVolts");
        // clang-format off
        QTest::newRow("both 0") << "0"
                                << "0";
        // The parsed numbers are compared, not the texts, so "5" and "5,0" count as equal.
        QTest::newRow("both 5") << "5"
                                << "5,0";
        // Both fall back to 0 and are therefore equal, though the texts differ.
        QTest::newRow("neither is a number") << "a"
                                             << "b";
        QTest::newRow("one empty, one 0") << ""
                                          << "0";
        // clang-format on
    }
    void equalVoltagesLeaveTheReading()
    {
        QFETCH(QString, upperVolts);
        QFETCH(QString, lowerVolts);
        // The voltage text is not even looked at.
        QCOMPARE(readingOf({upperVolts, lowerVolts, "10", "0"}, "not a number"), std::nullopt);
    }

    void voltageTextIsParsedStrictly()
    {
        try {
            readingOf({"10", "0", "10", "0"}, "000x");
            // Reached only when nothing was thrown; without it a lenient parse would pass
            // unnoticed.
            QFAIL("no error");
        } catch (const AppError &e) {
            // The text is quoted unchanged, leading zeros included.
            QCOMPARE(e.text(), QString("'000x' is not a valid floating point value"));
        }
    }
};

ORTAVIX_TEST(ReadingScaleTest)
#include "reading_scale_test.moc"
