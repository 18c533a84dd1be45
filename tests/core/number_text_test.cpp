/*
 * Checks how numbers become text and text becomes numbers, with a decimal comma and with a decimal
 * point. Formatting comes in a general form of up to 15 significant digits and in a form driven by
 * a pattern. Parsing comes in three kinds: one returns a fallback, one reports success, and one
 * throws AppError with a message. Further slots tie the two directions together by reading back
 * what the formatters wrote.
 */
#include "core/app_error.h"
#include "core/number_text.h"
#include "support/test_registry.h"

#include <QTest>

#include <cstring>

namespace {
// Both locales are named outright, so the results don't depend on the language settings of the
// machine.
const QLocale ru(QLocale::Russian, QLocale::Russia);
const QLocale point = QLocale::c();
} // namespace

class NumberTextTest : public QObject
{
    Q_OBJECT
private slots:
    void general_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("dot");
        // Voltages of a 10 V box: 10 / 1024 × code.
        // clang-format off
        QTest::newRow("512 codes") << 10.0 / 1024 * 512 << "5" << "5";
        // 10 / 1024 × 513 is exactly 5.009765625, so all ten digits must appear and nothing may be
        // rounded away.
        QTest::newRow("513 codes") << 10.0 / 1024 * 513 << "5,009765625" << "5.009765625";
        QTest::newRow("1023 codes") << 10.0 / 1024 * 1023 << "9,990234375" << "9.990234375";
        QTest::newRow("zero") << 0.0 << "0" << "0";
        // A negative zero loses its sign.
        QTest::newRow("negative zero") << -0.0 << "0" << "0";
        QTest::newRow("negative") << -1.5 << "-1,5" << "-1.5";
        // The sum is stored as about 0.30000000000000004; cut to 15 significant digits it is 0.3,
        // and trailing zeros are dropped.
        QTest::newRow("15 digits, binary noise dropped") << 0.1 + 0.2 << "0,3" << "0.3";
        QTest::newRow("one third") << 1.0 / 3 << "0,333333333333333" << "0.333333333333333";
        QTest::newRow("smallest without exponent") << 0.0001 << "0,0001" << "0.0001";
        // Below 0.0001 the text changes to an exponent, written without padding zeros: E-5, not
        // E-05.
        QTest::newRow("below 0.0001") << 0.00001 << "1E-5" << "1E-5";
        QTest::newRow("below 0.0001 with digits") << -0.000012345 << "-1,2345E-5"
                                                  << "-1.2345E-5";
        QTest::newRow("largest without exponent") << 999999999999999.0 << "999999999999999"
                                                  << "999999999999999";
        QTest::newRow("1e15") << 1e15 << "1E15" << "1E15";
        // The choice of form follows the rounding: at 15 digits this value becomes 1e15, which
        // already needs an exponent.
        QTest::newRow("rounds up into exponent") << 999999999999999.9 << "1E15" << "1E15";
        // clang-format on
    }
    void general()
    {
        QFETCH(double, value);
        QFETCH(QString, comma);
        QFETCH(QString, dot);
        QCOMPARE(formatGeneral(value, ru), comma);
        QCOMPARE(formatGeneral(value, point), dot);
    }

    // A 0 in the pattern is a digit that is always written, a # one that is written only if it
    // isn't a trailing zero. The pattern itself uses a point whatever the locale.
    void pattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("00.00 pads") << "00.00" << 5.5 << "05,50";
        QTest::newRow("00.00 rounds") << "00.00" << 123.456 << "123,46";
        QTest::newRow("00.00 negative") << "00.00" << -1.5 << "-01,50";
        // The pattern sets a minimum for the whole part, so extra digits are kept.
        QTest::newRow("00.00 wide") << "00.00" << 1234.5 << "1234,50";
        QTest::newRow("00.00 one") << "00.00" << 1.0 << "01,00";
        QTest::newRow("0.0# whole") << "0.0#" << 10.0 << "10,0";
        QTest::newRow("0.0# two thirds") << "0.0#" << 20.0 / 3 << "6,67";
        QTest::newRow("0.0# one third") << "0.0#" << 10.0 / 3 << "3,33";
        QTest::newRow("0.0# zero") << "0.0#" << 0.0 << "0,0";
        QTest::newRow("0.0# negative") << "0.0#" << -10.0 / 3 << "-3,33";
        QTest::newRow("0.0# half") << "0.0#" << 2.5 << "2,5";
        QTest::newRow("0.00 half away from zero") << "0.00" << 0.125 << "0,13";
        QTest::newRow("0.00 negative half") << "0.00" << -0.125 << "-0,13";
        // The sign goes when every digit left after rounding is zero.
        QTest::newRow("0.00 tiny negative has no sign") << "0.00" << -0.001 << "0,00";
        // The nearest double to 0.285 lies slightly below it, so rounding the exact binary value
        // would give 0,28. The expected 0,29 comes from rounding the decimal digits as shown.
        QTest::newRow("0.00 decimal half as shown") << "0.00" << 0.285 << "0,29";
        QTest::newRow("0.0000") << "0.0000" << 1.2345 << "1,2345";
        // The carry runs through all the decimals and adds a digit to the whole part.
        QTest::newRow("0.0000 carry") << "0.0000" << 9.99999 << "10,0000";
        QTest::newRow("00.000") << "00.000" << 5.5 << "05,500";
        QTest::newRow("000.00") << "000.00" << 5.5 << "005,50";
        // Patterns round halves away from zero; roundHalfEven would turn the same 2.5 into 2.
        QTest::newRow("0 whole") << "0" << 2.5 << "3";
        QTest::newRow("000 pads") << "000" << 7.0 << "007";
        // 1e20 is beyond the range of a 64-bit integer, so the digits can't be produced by way of
        // one.
        QTest::newRow("huge") << "0.00" << 1e20 << "100000000000000000000,00";
        // clang-format on
    }
    void pattern()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatPattern(value, pattern, ru), text);
        QCOMPARE(formatPattern(value, pattern, point), QString(text).replace(',', '.'));
    }

    // A tie goes to the even neighbour, so 152.5 goes down to 152 but 153.5 goes up to 154. Values
    // that only come near a half round as usual.
    void halvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // clang-format off
        QTest::newRow("152.5") << 152.5 << 152;
        QTest::newRow("153.5") << 153.5 << 154;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("22.5") << 22.5 << 22;
        QTest::newRow("not a half") << 67.50001 << 68;
        // clang-format on
    }
    void halvesToEven()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(roundHalfEven(value), rounded);
        // The long double overload has to agree with the double one on the same values.
        QCOMPARE(roundHalfEven(static_cast<long double>(value)), rounded);
    }

    // The fallback is -1 throughout, and no row holds text that really means -1, so a -1 in the
    // table stands for refused text.
    void lenientParses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asFloat");
        // clang-format off
        QTest::newRow("integer") << "10" << 10 << 10.0;
        QTest::newRow("negative") << "-5" << -5 << -5.0;
        QTest::newRow("leading blanks") << "  7" << 7 << 7.0;
        QTest::newRow("comma decimal") << "12,5" << -1 << 12.5;
        QTest::newRow("point is not the separator") << "12.5" << -1 << -1.0;
        QTest::newRow("word") << "abc" << -1 << -1.0;
        QTest::newRow("empty") << "" << -1 << -1.0;
        // One above the int32 maximum: the integer parse must refuse it instead of wrapping, while
        // the floating point parse takes it.
        QTest::newRow("beyond int32") << "2147483648" << -1 << 2147483648.0;
        // The LL suffix makes the literal 64 bits wide, as 2147483648 doesn't fit an int before
        // the minus is applied.
        QTest::newRow("int32 minimum") << "-2147483648" << int(-2147483648LL) << -2147483648.0;
        QTest::newRow("exponent") << "1E-5" << -1 << 1e-5;
        // clang-format on
    }
    void lenientParses()
    {
        QFETCH(QString, text);
        QFETCH(int, asInt);
        QFETCH(double, asFloat);
        QCOMPARE(parseIntOr(text, -1), asInt);
        QCOMPARE(parseFloatOr(text, -1.0, ru), asFloat);
    }

    void pointLocaleParse()
    {
        QCOMPARE(parseFloatOr("12.5", -1.0, point), 12.5);
        QCOMPARE(parseFloatOr("12,5", -1.0, point), -1.0);
    }

    // 12 / 1024 × code equals 3 × code / 256, which needs at most 8 decimals and so fits within
    // the 15 digits written.
    void generalTextReadsBack()
    {
        for (int code = 0; code <= 1024; ++code) {
            const double v = 12.0 / 1024 * code;
            QCOMPARE(parseFloatOr(formatGeneral(v, ru), -1.0, ru), v);
        }
    }

    // Reading a number gives what the locale's own parse gives, bit for bit,
    // and refuses what it refuses.
    void parseAgreesWithTheLocale()
    {
        // Besides signs, blanks and separators in odd places, the list holds numbers that are hard
        // to round: 9007199254740993 is 2^53 + 1, halfway between two doubles, and
        // 2,2250738585072011e-308 lies at the lower edge of the normal range. The last entry is an
        // Arabic-Indic digit one.
        QStringList texts = {"0",
                             "-0",
                             "007",
                             "05,50",
                             "1,",
                             ",5",
                             "-,5",
                             "+1",
                             "--1",
                             "1,2,3",
                             "1 000",
                             "1\u00a0000",
                             "12.5",
                             "1e3",
                             "1E-5",
                             "-01,50",
                             " 3,25 ",
                             "123456789012345678901234567890",
                             "0,1",
                             "0,30000000000000004",
                             "9007199254740993",
                             "2,2250738585072011e-308",
                             "-",
                             ",",
                             "\u0661"};
        // Texts the program writes itself: every code's volts, and awkward fractions.
        for (int code = -1024; code <= 1024; code += 7)
            texts << formatGeneral(12.0 / 1024 * code, ru)
                  << formatPattern(code / 3.0, "0.0000", ru);
        for (const QLocale &locale :
             {ru, point, QLocale(QLocale::German), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
            QLocale strict = locale;
            // The reference must refuse grouped digits, because the parser under test is expected
            // to refuse them as well.
            strict.setNumberOptions(QLocale::RejectGroupSeparator);
            // Taken by value, so the replacement below doesn't carry over to the next locale.
            for (QString text : texts) {
                // The list is written with commas; swapping in the locale's own separator keeps
                // the decimal entries meaningful there.
                if (locale.decimalPoint() != QLatin1String(","))
                    text.replace(QLatin1Char(','), locale.decimalPoint());
                bool expectedOk = false;
                // Only the reference gets trimmed text. The parser receives the blanks and has to
                // ignore them itself.
                const double expected = strict.toDouble(text.trimmed(), &expectedOk);
                double got = -1;
                const bool ok = tryParseFloat(text, got, locale);
                QVERIFY2(ok == expectedOk, qPrintable(locale.name() + ": " + text));
                // Values are compared only where both accept the text. The bytes are compared
                // because QCOMPARE tolerates small differences between doubles and == can't tell
                // -0 from 0.
                if (ok)
                    QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0,
                             qPrintable(locale.name() + ": " + text));
            }
        }
    }

    // The message quotes the rejected text, even when it is empty. The last row is refused because
    // the Russian locale expects a comma.
    void strictErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("int word") << "abc" << true << "'abc' is not a valid integer value";
        QTest::newRow("int decimal") << "12,5" << true << "'12,5' is not a valid integer value";
        QTest::newRow("int empty") << "" << true << "'' is not a valid integer value";
        QTest::newRow("float word") << "x1" << false << "'x1' is not a valid floating point value";
        QTest::newRow("float point") << "1.5" << false
                                     << "'1.5' is not a valid floating point value";
        // clang-format on
    }
    void strictErrors()
    {
        QFETCH(QString, text);
        QFETCH(bool, integer);
        QFETCH(QString, message);
        try {
            if (integer)
                parseIntStrict(text);
            else
                parseFloatStrict(text, ru);
            // Reached only when the parse returned normally, so text that is wrongly accepted
            // fails here.
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), message);
        }
    }

    void strictSuccess()
    {
        QCOMPARE(parseIntStrict("-37"), -37);
        // Blanks on both sides are accepted by the strict parse too.
        QCOMPARE(parseFloatStrict(" 2,5 ", ru), 2.5);
    }
};

ORTAVIX_TEST(NumberTextTest)
#include "number_text_test.moc"
