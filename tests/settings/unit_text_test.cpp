/*
 * Checks the conversion between a unit's text and its three stored codes. codes() takes each row
 * both ways, from text to codes and back, while the second test feeds in codes wider than a byte
 * or with a 0 in the middle. A code is the character's Windows-1251 number, and unused places are
 * 0.
 */
#include "settings/unit_text.h"
#include "support/test_registry.h"

#include <QTest>

// Needed so that UnitCodes can be a column type and be fetched by QFETCH.
Q_DECLARE_METATYPE(UnitCodes)

namespace QTest {
// Lets a failed QCOMPARE print the three numbers. Qt Test frees the returned string with delete[],
// so it must come from qstrdup().
template <> char *toString(const UnitCodes &c)
{
    return qstrdup(QByteArray::number(c[0]) + ", " + QByteArray::number(c[1]) + ", " +
                   QByteArray::number(c[2]));
}
} // namespace QTest

class UnitTextTest : public QObject
{
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<UnitCodes>("codes");
        QTest::addColumn<QString>("readBack");
        // clang-format off
        QTest::newRow("Ve") << "В" << UnitCodes{194, 0, 0} << "В";
        QTest::newRow("mA") << "мА" << UnitCodes{236, 192, 0} << "мА";
        QTest::newRow("three") << "кПа" << UnitCodes{234, 207, 224} << "кПа";
        QTest::newRow("four are cut to three") << "мбар" << UnitCodes{236, 225, 224} << "мба";
        QTest::newRow("empty") << "" << UnitCodes{0, 0, 0} << "";
        QTest::newRow("latin") << "Hz" << UnitCodes{72, 122, 0} << "Hz";
        QTest::newRow("yo and degree") << "°Ё" << UnitCodes{176, 168, 0} << "°Ё";
        QTest::newRow("euro") << "€" << UnitCodes{136, 0, 0} << "€";
        // The snowman has no code in the page and is stored as 63, a question mark, so the
        // original character is lost for good.
        QTest::newRow("no code in the page") << "µ☃" << UnitCodes{181, 63, 0} << "µ?";
        // The emoji is two UTF-16 units but must give one 63. Counted as two it would fill two
        // places and push out the B.
        QTest::newRow("a pair of surrogates is one character")
            << "😀dB" << UnitCodes{63, 100, 66} << "?dB";
        // clang-format on
    }
    void codes()
    {
        QFETCH(QString, unit);
        QFETCH(UnitCodes, codes);
        QFETCH(QString, readBack);
        QCOMPARE(unitCharCodes(unit), codes);
        QCOMPARE(unitTextFromCodes(codes), readBack);
    }

    void readingUsesLowBytesUpToTheFirstZero_data()
    {
        // In the first row 0x7FFFFFC2 counts as C2, -20 as EC and 0x141 as 41, which gives the
        // three letters expected.
        QTest::addColumn<UnitCodes>("codes");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("high bytes ignored") << UnitCodes{0x7FFFFFC2, -20, 0x100 + 'A'} << "ВмA";
        QTest::newRow("stops at the first 0") << UnitCodes{'A', 0, 'B'} << "A";
        // 0x300 is not 0 itself, but its low byte is, so the text ends there and the B is dropped.
        QTest::newRow("low byte 0 ends it too") << UnitCodes{'A', 0x300, 'B'} << "A";
        QTest::newRow("first 0: empty") << UnitCodes{0, 194, 194} << "";
        // clang-format on
    }
    void readingUsesLowBytesUpToTheFirstZero()
    {
        QFETCH(UnitCodes, codes);
        QFETCH(QString, text);
        QCOMPARE(unitTextFromCodes(codes), text);
    }
};

ORTAVIX_TEST(UnitTextTest)
#include "unit_text_test.moc"
