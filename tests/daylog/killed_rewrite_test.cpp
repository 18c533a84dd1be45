// A day file's rewrite killed at any moment leaves the old file or the new
// one.
#include "daylog/cp1251_lines.h"
#include "daylog/day_file_writer.h"
#include "daylog/detail_log_text.h"
#include "platform/file_replacer.h"
#include "support/killed_child.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Used for the file's name, its header and each update, which must agree on the day.
const QDate Day(2026, 12, 15);

// The test counts the child's lines by this prefix, so no line of the starting file may begin with
// it.
QString stepLine(qint64 n)
{
    return QStringLiteral("шаг %1").arg(n);
}

// A day file of about 2 MB, as a long day's recording makes.
QStringList startingLines()
{
    // 7 header lines and 24000 data lines of 77 characters, each with CR LF, make 24007 * 79 =
    // 1896553 bytes.
    QStringList lines = detailHeaderLines(Day);
    for (int s = 0; s < 24000; ++s)
        lines << detailDataLine({QTime(0, 0).addSecs(s).toString("HH:mm:ss"), "01,234", "02,345",
                                 "03,456", "04,567", "05,678", "0", "1", "0", "1", "0", "1"});
    return lines;
}

// The file after n steps of the child.
QStringList linesAfter(const QStringList &start, qint64 n)
{
    // Each line goes in at index 6, ahead of the header's last line, and pushes the earlier ones
    // down: after two steps index 6 holds step 2 and index 7 step 1.
    QStringList lines = start;
    for (qint64 i = 1; i <= n; ++i)
        lines.insert(6, stepLine(i));
    return lines;
}

// Adds line 1, 2, 3 ... under the header of the day file, a rewrite each by
// the log's writer, until killed.
int rewriteForever(int argc, char **argv)
{
    if (argc < 1)
        return 2;
    // The first argument is the path itself, not the program's name.
    const QString path = QString::fromLocal8Bit(argv[0]);
    DiskFileReplacer disk;
    DayFileWriter writer(disk);
    for (qint64 n = 1;; ++n) {
        DayFileUpdate update;
        update.path = path;
        update.date = Day;
        update.lines = {stepLine(n)};
        // The result is taken only after the wait, so each rewrite is finished before the next
        // begins, and a failed one ends the child with 4.
        writer.start(update);
        writer.wait();
        const std::optional<DayFileWritten> written = writer.takeResult();
        if (!written || !written->ok)
            return 4;
        // The number goes out only once its rewrite is done, and is flushed at once; left in the
        // buffer, it would reach the parent late or be lost with the kill.
        std::printf("%lld\n", n);
        std::fflush(stdout);
    }
}

} // namespace

ORTAVIX_TEST_CHILD("rewrite-day-file", rewriteForever)

class KilledRewriteTest : public QObject
{
    Q_OBJECT
private slots:
    void killedRewriteLeavesAWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(detailFileName(Day));
        const QStringList start = startingLines();
        const QByteArray startBytes = encodeCrLfLines(start);
        // Printed on failure so that the same step counts can be drawn again; the exact moment of
        // each kill still varies.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        for (int kill = 0; kill < 30; ++kill) {
            {
                // Each round starts from the same bytes, and the block closes the file before the
                // child opens it. The directory is kept, so what a killed child left beside the
                // file is still there in the next round.
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(f.write(startBytes), startBytes.size());
            }
            const int after = random.bounded(0, 8);
            if (after > 0)
                QCOMPARE(killChildAfter("rewrite-day-file", {path}, after), qint64(after));
            else // killed while it may still be reading the file
                killChildAfter("rewrite-day-file", {path}, 0);

            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const QStringList lines = splitTextLines(decodeCp1251(bytes));
            // The file itself tells how many steps it holds. The child may get further before the
            // kill lands, so after 3 reported steps it may hold 3 or more, but never fewer.
            qint64 steps = 0;
            while (6 + steps < lines.size() &&
                   lines.at(6 + steps).startsWith(QStringLiteral("шаг ")))
                ++steps;
            // Rebuilding the whole file from that count and comparing every byte catches a cut,
            // empty or mixed file, not just a wrong number of steps.
            QVERIFY2(steps >= after && bytes == encodeCrLfLines(linesAfter(start, steps)),
                     qPrintable(QString("kill %1 after step %2 (seed %3): %4 bytes, %5 steps")
                                    .arg(kill)
                                    .arg(after)
                                    .arg(seed)
                                    .arg(bytes.size())
                                    .arg(steps)));
        }
    }
};

ORTAVIX_TEST(KilledRewriteTest)
#include "killed_rewrite_test.moc"
