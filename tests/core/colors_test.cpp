/*
 * Checks the conversion between stored colour numbers and QColor in both directions, and the
 * lookup of system colours. A number with the system flag holds an index instead of red, green and
 * blue, and is resolved through a palette: the one passed in or, without one, the application's.
 */
#include "core/colors.h"
#include "support/test_registry.h"

#include <QTest>

class ColorsTest : public QObject
{
    Q_OBJECT
private slots:
    void rgbValues_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QColor>("color");
        // clang-format off
        QTest::newRow("aqua") << uint(WinColors::Aqua) << QColor(0, 255, 255);
        QTest::newRow("blue") << uint(WinColors::Blue) << QColor(0, 0, 255);
        QTest::newRow("red") << uint(WinColors::Red) << QColor(255, 0, 0);
        QTest::newRow("lime") << uint(WinColors::Lime) << QColor(0, 255, 0);
        QTest::newRow("yellow") << uint(WinColors::Yellow) << QColor(255, 255, 0);
        QTest::newRow("silver") << uint(WinColors::Silver) << QColor(192, 192, 192);
        // Three different bytes expose any swap of channels: the lowest, 0x56, is red and the
        // highest of the three, 0x12, is blue.
        QTest::newRow("mixed") << 0x00123456u << QColor(0x56, 0x34, 0x12);
        // clang-format on
    }
    void rgbValues()
    {
        QFETCH(uint, value);
        QFETCH(QColor, color);
        QCOMPARE(toQColor(value), color);
        QCOMPARE(toWinColor(color), value);
    }

    void systemColoursFollowThePalette()
    {
        QPalette p;
        p.setColor(QPalette::Link, QColor(1, 2, 3));
        p.setColor(QPalette::Highlight, QColor(4, 5, 6));
        p.setColor(QPalette::Button, QColor(7, 8, 9));
        // Each role gets its own colour, so an index mapped to the wrong role fails.
        QCOMPARE(toQColor(WinColors::HotLight, p), QColor(1, 2, 3));
        QCOMPARE(toQColor(WinColors::SystemFlag | 13, p), QColor(4, 5, 6));
        QCOMPARE(toQColor(WinColors::SystemFlag | 15, p), QColor(7, 8, 9));
        QCOMPARE(toQColor(WinColors::HotLight), QGuiApplication::palette().color(QPalette::Link));
    }
};

ORTAVIX_TEST(ColorsTest)
#include "colors_test.moc"
