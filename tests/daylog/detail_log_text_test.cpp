/*
 * Pins down the exact text and bytes of the day's detail file: its name, its header, its number
 * patterns, its data lines and its line ends. Several checks are driven by tables: a slot ending
 * in _data fills the rows, and Qt runs the slot of the matching name once per row, which fetches
 * the columns by name. The layout checks share HeadingBars and barColumns, so heading and data
 * lines are held to the same places. The byte checks join decoding, splitting and encoding,
 * because bytes with clean CR LF ends have to come back unchanged.
 */
#include "core/number_text.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
// Where the bars of the column heading stand; data lines of usual width put
// theirs in the same places.
const QList<int> HeadingBars{9, 18, 27, 36, 45, 54, 58, 62, 66, 70, 74};

// Gives the zero-based places of the bars from left to right, so comparing two lists checks both
// how many columns there are and where they stand.
QList<int> barColumns(const QString &line)
{
    QList<int> columns;
    for (int i = 0; i < line.size(); ++i)
        if (line[i] == QLatin1Char('|'))
            columns << i;
    return columns;
}
} // namespace

class DetailLogTextTest : public QObject
{
    Q_OBJECT
private slots:
    void fileName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // clang-format off
        QTest::newRow("new year's eve") << QDate(2007, 12, 31) << "Детализация_12.31.07.txt";
        // The name puts the month before the day, while the header's first column has the day
        // first: 1 February 2010 gives 02.01.10 here, not 01.02.10.
        QTest::newRow("month before day") << QDate(2010, 2, 1) << "Детализация_02.01.10.txt";
        QTest::newRow("year 2000") << QDate(2000, 7, 9) << "Детализация_07.09.00.txt";
        // clang-format on
    }
    void fileName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(detailFileName(date), name);
    }

    void headerShape()
    {
        const QStringList h = detailHeaderLines(QDate(2007, 12, 31));
        QCOMPARE(h.size(), 7);
        // 77 is the width of twelve fields: eight for the time, five numbers of six, six single
        // digits and eleven separators of three, so 8 + 30 + 6 + 33.
        for (const QString &line : h)
            QCOMPARE(line.size(), 77);
        QVERIFY(h[2].startsWith(QStringLiteral("31.12.07 |~~~~~~~~~~~~~ Детализация")));
        QCOMPARE(h[1], h[3]);
        // These three have just the first bar; the full set starts with the column heading at
        // index 4.
        for (int i : {1, 2, 3})
            QCOMPARE(barColumns(h[i]), QList<int>{9});
        QCOMPARE(barColumns(h[4]), HeadingBars);
        QCOMPARE(barColumns(h[5]), HeadingBars);
        QCOMPARE(h[6], QString(77, QLatin1Char('~')));
        QCOMPARE(detailSeparatorLine(), h[6]);
    }

    void headerInCodePage1251()
    {
        const QStringList h = detailHeaderLines(QDate(2007, 12, 31));
        // The digits are written as hex escapes as well, since such an escape takes in every hex
        // digit after it: a plain 1 after xED would be read as part of the number.
        QCOMPARE(encodeCp1251(h[4]),
                 QByteArray("  \xC2\xF0\xE5\xEC\xFF  |  \xCA\xE0\xED\x31  |  \xCA\xE0\xED\x32  |  "
                            "\xCA\xE0\xED\x33  |  \xCA\xE0\xED\x34  |  \xCA\xE0\xED\x35  |"
                            "\xC2\x31 |\xC2\x32 |\xC2\x33 |\xC2\x34 |\xC2\x35 |\xC2\x36"));
        QCOMPARE(encodeCp1251(h[0]).size(), 77);
        QVERIFY(encodeCp1251(h[0]).startsWith(" \xC2\xED\xE8\xEC\xE0\xED\xE8\xE5!"));
    }

    void numberPattern_data()
    {
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("fiveAndAHalf");
        // clang-format off
        QTest::newRow("9") << 9 << "0.0000" << "5,5000";
        // The pattern stays six characters wide while its whole part grows: one digit for 9, two
        // for 10 and 99, three for 100. 1000 gets no fourth digit, and zero or a negative scale is
        // treated like 9.
        QTest::newRow("10, the default") << 10 << "00.000" << "05,500";
        QTest::newRow("99") << 99 << "00.000" << "05,500";
        QTest::newRow("100") << 100 << "000.00" << "005,50";
        QTest::newRow("1000") << 1000 << "000.00" << "005,50";
        QTest::newRow("0") << 0 << "0.0000" << "5,5000";
        QTest::newRow("negative") << -20 << "0.0000" << "5,5000";
        // clang-format on
    }
    void numberPattern()
    {
        QFETCH(int, fullScale);
        QFETCH(QString, pattern);
        QFETCH(QString, fiveAndAHalf);
        QCOMPARE(detailNumberPattern(fullScale), pattern);
        // The pattern is written with a point, but the locale decides the sign in the text: 5.5
        // under 00.000 gives 05,500.
        QCOMPARE(formatPattern(5.5, pattern, QLocale(QLocale::Russian, QLocale::Russia)),
                 fiveAndAHalf);
    }

    void dataLineLinesUpWithHeading()
    {
        // Every value has the usual width here, eight, six or one, which is what makes the bars
        // meet those of the heading.
        const QString line = detailDataLine({"12:34:56", "1,2345", "0,0000", "9,9990", "0,0000",
                                             "0,0000", "1", "0", "0", "0", "0", "1"});
        QCOMPARE(line, QStringLiteral("12:34:56 | 1,2345 | 0,0000 | 9,9990 | 0,0000 | 0,0000 | 1 "
                                      "| 0 | 0 | 0 | 0 | 1"));
        QCOMPARE(line.size(), 77);
        QCOMPARE(barColumns(line), HeadingBars);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("LF") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("CR") << "a\rb\r" << QStringList{"a", "b"};
        QTest::newRow("mixed") << "a\rb\nc\r\nd" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no end on the last line") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("empty line inside") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"};
        // Only CR followed by LF counts as a single end. The other way round each character ends a
        // line, which leaves an empty one between a and b.
        QTest::newRow("LF then CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("two CRs") << "a\r\rb" << QStringList{"a", "", "b"};
        // An end closes a line and opens no new one, so a lone end gives one empty line and empty
        // text gives none.
        QTest::newRow("only an end") << "\r\n" << QStringList{""};
        QTest::newRow("empty") << "" << QStringList{};
        // clang-format on
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitTextLines(text), lines);
    }

    void crLfOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("crLfOnly");
        // clang-format off
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("two lines") << QByteArray("a\r\nb\r\n") << true;
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n") << true;
        // An open last line is refused too: encoding puts CR LF after each line, so these four
        // bytes would come back as six.
        QTest::newRow("last line open") << QByteArray("a\r\nb") << false;
        QTest::newRow("LF alone") << QByteArray("a\r\nb\nc\r\n") << false;
        QTest::newRow("CR alone") << QByteArray("a\rb\r\n") << false;
        QTest::newRow("CR at the end") << QByteArray("a\r\nb\r") << false;
        QTest::newRow("LF CR") << QByteArray("a\n\r") << false;
        // clang-format on
    }
    void crLfOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, crLfOnly);
        QCOMPARE(hasOnlyCrLfLineEnds(bytes), crLfOnly);
        // Bytes that pass must come back exactly. The others are not asked to, as their ends would
        // turn into CR LF.
        if (crLfOnly)
            QCOMPARE(encodeCrLfLines(splitTextLines(decodeCp1251(bytes))), bytes);
    }

    void everyByteSurvivesARoundTrip()
    {
        // Holds each byte value once and in order, so an index into the decoded text is also the
        // byte it came from.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = decodeCp1251(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text[0xC0], QChar(u'А'));
        QCOMPARE(text[0xFF], QChar(u'я'));
        // Checked apart because Ё lies outside the run from А to я that fills 0xC0 to 0xFF.
        QCOMPARE(text[0xA8], QChar(u'Ё'));
        QCOMPARE(encodeCp1251(text), all);
    }

    void lineOffsets()
    {
        const QByteArray bytes("ab\r\n\r\ncde\r\n");
        QCOMPARE(crLfLineOffset(bytes, 0), 0);
        QCOMPARE(crLfLineOffset(bytes, 1), 4);
        QCOMPARE(crLfLineOffset(bytes, 2), 6);
        QCOMPARE(crLfLineOffset(bytes, 3), bytes.size());
        QCOMPARE(crLfLineOffset(bytes, 4), -1);
    }
};

ORTAVIX_TEST(DetailLogTextTest)
#include "detail_log_text_test.moc"
