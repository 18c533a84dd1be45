// A save killed at any moment leaves the old record or the new one.
#include "settings/settings_file.h"
#include "support/killed_child.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Every field from n, so that a mix of two records shows.
SettingsRecord recordNumber(int32_t n)
{
    SettingsRecord r;
    for (int k = 1; k <= 5; ++k) {
        // The fractions are exact in binary and keep the four numbers apart, so values swapped
        // within one Scale entry show up as well.
        r.Scale[k] = {n + 0.5, n + 0.25, n + 0.125, double(n)};
        r.AlarmMin[k] = r.AlarmMax[k] = n;
        r.UnitChar[k] = {n, n, n};
        r.ChannelColor[k] = uint32_t(n);
        r.OffsetStep[k] = r.AlarmEnabled[k] = r.AlarmTonePos[k] = n;
    }
    for (int k = 1; k <= 6; ++k)
        r.TriggerVolts[k] = r.ReleaseVolts[k] = n;
    for (int k = 1; k <= 7; ++k)
        r.OutputChannel[k] = n;
    r.StepPixels = r.PollSpeed = r.GridLineCount = r.FullScale = r.DetailRecording = n;
    r.GridColor = r.BackColor = uint32_t(n);
    return r;
}

// Saves record 1, 2, 3 ... in the given directory until killed.
int saveForever(int argc, char **argv)
{
    // argv[0] is the directory passed by the test, not a program name. writeSettingsRecord() gets
    // no path, so the current directory decides where the file lands.
    if (argc < 1 || !QDir::setCurrent(QString::fromLocal8Bit(argv[0])))
        return 2;
    for (int32_t n = 1;; ++n) {
        writeSettingsRecord(recordNumber(n));
        // Printed only after the save has returned, so a number the parent has read stands for a
        // finished save.
        std::printf("%d\n", n);
        // Output to a pipe is buffered; without the flush the parent would see the numbers late
        // and in batches.
        std::fflush(stdout);
    }
}

} // namespace

// The name must match the one given to killChildAfter() below.
ORTAVIX_TEST_CHILD("save-settings", saveForever)

class KilledSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void killedSaveLeavesAWholeRecord()
    {
        QTemporaryDir dir;
        // A new seed each run varies the moments of the kill; the failure messages print it so
        // that a run's sequence can be repeated.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        for (int kill = 0; kill < 30; ++kill) {
            // The upper bound is exclusive: 1 to 39 saves.
            const int after = random.bounded(1, 40);
            const qint64 last = killChildAfter("save-settings", {dir.path()}, after);
            QVERIFY2(last == after, qPrintable(QString("seed %1").arg(seed)));
            QFile f(dir.filePath("Ortavix.dat"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // StepPixels holds the record number, as every field does, so it tells which complete
            // record to compare with.
            const int32_t n = SettingsRecord::decode(bytes).StepPixels;
            // The child may finish further saves between its report and its death: after 7, the
            // file may hold 7 or 8, but not 6. Comparing all bytes with a freshly encoded record n
            // exposes a file put together from two saves.
            QVERIFY2(n >= after && bytes == recordNumber(n).encode(),
                     qPrintable(QString("kill %1 after save %2 (seed %3): %4 bytes, record %5")
                                    .arg(kill)
                                    .arg(after)
                                    .arg(seed)
                                    .arg(bytes.size())
                                    .arg(n)));
        }
    }
};

ORTAVIX_TEST(KilledSaveTest)
#include "killed_save_test.moc"
