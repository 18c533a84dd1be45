/*
 * Checks the binary form of the settings record in memory, without touching a file. encode() is
 * compared with literal offsets first; decode() is then judged mainly by encoding its result
 * again, so its checks rely on encode() being right. A record is 536 bytes, of which the last four
 * are written as 0.
 */
#include "settings/settings_record.h"
#include "support/test_registry.h"

#include <QTest>
#include <QtEndian>

class SettingsRecordTest : public QObject
{
    Q_OBJECT
private slots:
    // Every field lands at its offset: give each a distinct value and look.
    void fieldOffsets()
    {
        // Arrays count from 1, and mostly the first or last element is set, so a wrong base or
        // stride moves a value off its offset. Scale[5].LowerValue, for example, is at 4 * 32 + 24
        // = 152.
        SettingsRecord r;
        r.Scale[1].UpperVolts = 1.5;
        r.Scale[5].LowerValue = -2.25;
        r.AlarmMin[1] = 3.0;
        r.AlarmMax[5] = 4.0;
        r.TriggerVolts[1] = 5.0;
        r.ReleaseVolts[6] = 6.0;
        r.UnitChar[1] = {194, 0, 0};
        r.UnitChar[5] = {1, 2, 3};
        r.StepPixels = 11;
        r.PollSpeed = 12;
        r.GridLineCount = 13;
        r.FullScale = 14;
        r.ChannelColor[1] = 0x00FFFF00;
        r.BackColor = 0x00C0C0C0;
        r.GridColor = 0xFF00001A;
        r.OffsetStep[1] = -37;
        r.AlarmEnabled[5] = 1;
        r.AlarmTonePos[5] = 15;
        r.OutputChannel[7] = -1;
        r.DetailRecording = 1;
        const QByteArray b = r.encode();
        QCOMPARE(b.size(), 536);
        auto f64 = [&](int at) { return qFromLittleEndian<double>(b.constData() + at); };
        auto i32 = [&](int at) { return qFromLittleEndian<qint32>(b.constData() + at); };
        QCOMPARE(f64(0), 1.5);
        QCOMPARE(f64(152), -2.25);
        QCOMPARE(f64(160), 3.0);
        QCOMPARE(f64(232), 4.0);
        QCOMPARE(f64(240), 5.0);
        QCOMPARE(f64(328), 6.0);
        QCOMPARE(i32(336), 194);
        QCOMPARE(i32(384), 1);
        QCOMPARE(i32(392), 3);
        QCOMPARE(i32(396), 11);
        QCOMPARE(i32(400), 12);
        QCOMPARE(i32(404), 13);
        QCOMPARE(i32(408), 14);
        QCOMPARE(quint32(i32(412)), 0x00FFFF00u);
        // The grid colour precedes the background in the bytes; the order of the assignments above
        // says nothing about the layout.
        QCOMPARE(quint32(i32(432)), 0xFF00001Au);
        QCOMPARE(quint32(i32(436)), 0x00C0C0C0u);
        QCOMPARE(b.mid(440, 4), QByteArray::fromHex("DBFFFFFF"));
        QCOMPARE(i32(476), 1);
        QCOMPARE(i32(496), 15);
        QCOMPARE(b.mid(524, 4), QByteArray::fromHex("FFFFFFFF"));
        QCOMPARE(i32(528), 1);
        QCOMPARE(b.mid(532), QByteArray(4, '\0'));

        const SettingsRecord back = SettingsRecord::decode(b);
        QCOMPARE(back.encode(), b);
        QCOMPARE(back.OffsetStep[1], -37);
        QCOMPARE(back.Scale[5].LowerValue, -2.25);
    }

    void shortAndLongFiles_data()
    {
        QTest::addColumn<int>("size");
        // clang-format off
        QTest::newRow("empty") << 0;
        // The integer at 396 loses its upper two bytes here: the two that are present must be kept
        // and the others read as 0.
        QTest::newRow("cut inside a field") << 398;
        QTest::newRow("exact") << 536;
        QTest::newRow("longer") << 1000;
        // clang-format on
    }
    void shortAndLongFiles()
    {
        QFETCH(int, size);
        QByteArray bytes(size, '\0');
        // The pattern does not repeat within 256 bytes, so a field read from a neighbouring offset
        // would not match.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 1);
        const QByteArray encoded = SettingsRecord::decode(bytes).encode();
        QCOMPARE(encoded.size(), 536);
        // Bytes from 532 on are left out because encode() writes them as 0 whatever the input held
        // there.
        const int kept = qMin(size, 532);
        QCOMPARE(encoded.left(kept), bytes.left(kept)); // what was there survives
        QCOMPARE(encoded.mid(kept, 532 - kept), QByteArray(532 - kept, '\0')); // the rest is 0
        QCOMPARE(encoded.mid(532), QByteArray(4, '\0'));
    }
};

ORTAVIX_TEST(SettingsRecordTest)
#include "settings_record_test.moc"
