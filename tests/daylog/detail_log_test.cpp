#include "core/app_error.h"
#include "core/live_values.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_file_reader.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_text.h"
#include "fake_log_controls.h"
#include "platform/file_replacer.h"
#include "support/manual_clock.h"
#include "support/recording_error_report.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

const QDate Day(2007, 12, 31);
const QString FullText = QStringLiteral("Ошибка записи файла детализации Детализация_12.31.07.txt: "
                                        "Нет места на устройстве");
const QString Sep(77, QLatin1Char('~'));

QStringList header(const QDate &date = Day)
{
    return detailHeaderLines(date).mid(0, 6);
}

// A data line of the default full scale with every channel at 0 V and every
// output off.
QString zeroLine(const QString &time)
{
    return time +
           QStringLiteral(" | 00,000 | 00,000 | 00,000 | 00,000 | 00,000 | 0 | 0 | 0 | 0 | 0 | 0");
}

// The disk, or a full one for one file.
class FullForOneFile final : public FileReplacer
{
public:
    bool replace(const QString &path, const QList<QByteArrayView> &pieces, QString &error) override
    {
        if (path == full) {
            error = QStringLiteral("Нет места на устройстве");
            return false;
        }
        return m_disk.replace(path, pieces, error);
    }
    QString full; // written by the test only while the writer is idle

private:
    DiskFileReplacer m_disk;
};

// The live values, the main window's controls and a hand-set clock around
// a detail log writing into a temporary directory.
struct Fixture {
    QTemporaryDir dir;
    LiveValues live;
    FakeLogControls controls;
    ManualClock clock{QDateTime(Day, QTime(12, 0, 1))};
    RecordingErrorReport errors;
    FullForOneFile files;
    DetailLog log{live, controls, clock, errors, files, dir.path()};

    void setVolts(const QStringList &texts)
    {
        for (int k = 1; k <= ChannelCount; ++k)
            live.volts[k] = TypedNumber<double>::read(texts.at(k - 1));
    }

    QString path(const QDate &date = Day) const { return dir.filePath(detailFileName(date)); }

    // The file as it is on the disk now.
    QByteArray rawBytes(const QDate &date = Day) const
    {
        QFile f(path(date));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    // The file once the log wrote what it has.
    QByteArray bytes(const QDate &date = Day)
    {
        log.flush();
        return rawBytes(date);
    }
    QStringList lines(const QDate &date = Day) { return splitTextLines(decodeCp1251(bytes(date))); }
    void writeBytes(const QByteArray &content, const QDate &date = Day) const
    {
        QFile f(path(date));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
    }
    void writeLines(const QStringList &content, const QDate &date = Day) const
    {
        writeBytes(encodeCrLfLines(content), date);
    }
    void logAt(const QTime &time, const QDate &date = Day)
    {
        clock.set(QDateTime(date, time));
        log.logReadings();
    }
};

} // namespace

class DetailLogTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void theExampleLineByteForByte()
    {
        Fixture f;
        f.controls.recording = true;
        f.controls.fullScaleText = "9";
        f.setVolts({"1,2345", "0", "9,999", "0", "0"});
        f.live.outputOn[1] = 1;
        f.live.outputOn[6] = 1;
        f.logAt(QTime(12, 34, 56));

        const QByteArray expectedData =
            "12:34:56 | 1,2345 | 0,0000 | 9,9990 | 0,0000 | 0,0000 | 1 | 0 | 0 | 0 | 0 | 1\r\n"
            "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\r\n";
        const QByteArray file = f.bytes();
        QCOMPARE(file, encodeCrLfLines(header()) + expectedData);
        QCOMPARE(f.log.lastLogSecond(), 56);
        QVERIFY(f.errors.texts.isEmpty());
    }

    void valuesByFullScale_data()
    {
        QTest::addColumn<QString>("fullScale");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        // clang-format off
        QTest::newRow("9") << "9" << "5,5" << "5,5000" << 77;
        QTest::newRow("10") << "10" << "5,5" << "05,500" << 77;
        QTest::newRow("99") << "99" << "5,5" << "05,500" << 77;
        QTest::newRow("100") << "100" << "5,5" << "005,50" << 77;
        QTest::newRow("rounded") << "10" << "5,009765625" << "05,010" << 77;
        QTest::newRow("wide value shifts the bars") << "9" << "12,5" << "12,5000" << 78;
        QTest::newRow("minus sign shifts the bars") << "9" << "-0,1234" << "-0,1234" << 78;
        QTest::newRow("general-format exponent") << "9" << "1E-5" << "0,0000" << 77;
        // clang-format on
    }
    void valuesByFullScale()
    {
        QFETCH(QString, fullScale);
        QFETCH(QString, volts);
        QFETCH(QString, field);
        QFETCH(int, width);
        Fixture f;
        f.controls.recording = true;
        f.controls.fullScaleText = fullScale;
        f.live.volts[2] = TypedNumber<double>::read(volts); // channel 2
        f.logAt(QTime(8, 0, 5));

        const QString line = f.lines().at(6);
        QCOMPARE(line.section(QStringLiteral(" | "), 2, 2), field);
        QCOMPARE(line.size(), width);
        // The bars after the wide field move right by the extra width; the
        // ones before it stay under the heading's.
        const QString heading = header().at(4);
        for (int column : {9, 18})
            QCOMPARE(line[column], QLatin1Char('|'));
        for (int column : {27, 36, 45, 54, 58, 62, 66, 70, 74}) {
            QCOMPARE(heading[column], QLatin1Char('|'));
            QCOMPARE(line[column + width - 77], QLatin1Char('|'));
        }
    }

    void followsTheRegionalSettings()
    {
        Fixture f;
        QLocale::setDefault(QLocale::c());
        f.controls.recording = true;
        f.live.volts[1] = TypedNumber<double>::read("2.25");
        f.logAt(QTime(8, 0, 5));
        QCOMPARE(f.lines().at(6).left(18), QStringLiteral("08:00:05 | 02.250 "));
    }

    // What the log writes, the reader gives back: each second, value and
    // output, the runs apart, in either region's numbers.
    void readBackAsWritten_data()
    {
        QTest::addColumn<QLocale>("region");
        QTest::newRow("decimal comma") << QLocale(QLocale::Russian, QLocale::Russia);
        QTest::newRow("decimal point") << QLocale::c();
    }
    void readBackAsWritten()
    {
        QFETCH(QLocale, region);
        QLocale::setDefault(region);
        Fixture f;
        f.controls.recording = true;
        f.controls.isRunning = true;
        const double volts[] = {1.5, -2.25, 0, 10.5, 123.4}; // the last wider than its column
        for (int k = 0; k < 5; ++k)
            f.live.volts[k + 1] = TypedNumber<double>::read(region.toString(volts[k]));
        f.live.outputOn[2] = 1;
        f.logAt(QTime(12, 0, 1));
        f.logAt(QTime(12, 0, 2));
        f.log.writeSeparator(true); // a stop
        f.live.outputOn[2] = 0;
        f.logAt(QTime(12, 0, 4));

        QString error;
        const DayRecord record = readDayFile(f.bytes(), f.path(), &error);
        QCOMPARE(error, QString());
        QCOMPARE(record.skippedLines, 0);
        QCOMPARE(record.points.size(), size_t(3));
        QCOMPARE(QList<qsizetype>(record.runStarts.begin(), record.runStarts.end()),
                 QList<qsizetype>{2});
        const QTime times[] = {QTime(12, 0, 1), QTime(12, 0, 2), QTime(12, 0, 4)};
        for (size_t i = 0; i < 3; ++i) {
            const DayPoint &p = record.points[i];
            QCOMPARE(p.time, times[i]);
            for (size_t k = 0; k < 5; ++k)
                QCOMPARE(p.volts[k], volts[k]);
            QCOMPARE(p.outputs[1], i < 2);
        }
    }

    void headerMadeOrRepaired_data()
    {
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QStringList>("after");
        const QString now = zeroLine("12:00:01");
        const QString old = zeroLine("11:00:00");
        const QStringList junk{"one", "two", "three", "four", "five", "six"};
        const QStringList fresh = detailHeaderLines(Day);

        // clang-format off
        QTest::newRow("no file") << QByteArray() << fresh.mid(0, 6) + QStringList{now, Sep};
        QTest::newRow("empty file") << QByteArray("") << fresh.mid(0, 6) + QStringList{now, Sep};
        QTest::newRow("five lines are replaced")
            << encodeCrLfLines(junk.mid(0, 5)) << fresh.mid(0, 6) + QStringList{now, Sep};
        QTest::newRow("exactly six lines: repaired, no separator")
            << encodeCrLfLines(junk) << header() + QStringList{now};
        QTest::newRow("another kind of file keeps its lines from 6 on")
            << encodeCrLfLines(junk + QStringList{"seven", "eight"})
            << header() + QStringList{now, "seven", "eight"};
        QStringList yesterdays = detailHeaderLines(Day.addDays(-1)) + QStringList{old, Sep};
        QTest::newRow("yesterday's date in line 2")
            << encodeCrLfLines(yesterdays) << header() + QStringList{now, Sep, old, Sep};
        QStringList damaged = fresh + QStringList{old};
        damaged[0] = "Attention";
        damaged[5] = "";
        QTest::newRow("lines 0 and 5 damaged")
            << encodeCrLfLines(damaged) << header() + QStringList{now, Sep, old};
        QTest::newRow("LF line ends")
            << encodeCrLfLines(fresh + QStringList{old}).replace("\r\n", "\n")
            << header() + QStringList{now, Sep, old};
        QTest::newRow("CR line ends, last line open")
            << encodeCrLfLines(fresh + QStringList{old}).replace("\r\n", "\r").chopped(1)
            << header() + QStringList{now, Sep, old};
        // clang-format on
    }
    void headerMadeOrRepaired()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, after);
        Fixture f;
        if (!before.isNull())
            f.writeBytes(before);
        f.controls.recording = true;
        f.logAt(QTime(12, 0, 1));
        QCOMPARE(f.lines(), after);
        QCOMPARE(f.bytes(), encodeCrLfLines(after));
    }

    void separators_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("guarded");
        QTest::addColumn<QStringList>("after");
        const QStringList h = header();
        const QString a = zeroLine("10:00:02");
        const QString b = zeroLine("10:00:01");
        // clang-format off
        QTest::newRow("guarded closes a run") << h + QStringList{a, b, Sep} << true
                                              << h + QStringList{Sep, a, b, Sep};
        QTest::newRow("guarded, run already closed") << h + QStringList{Sep, a, Sep} << true
                                                     << h + QStringList{Sep, a, Sep};
        QTest::newRow("unguarded, run already closed") << h + QStringList{Sep, a, Sep} << false
                                                       << h + QStringList{Sep, Sep, a, Sep};
        QTest::newRow("guarded checks the exact text") << h + QStringList{Sep + " "} << true
                                                       << h + QStringList{Sep, Sep + " "};
        QTest::newRow("six lines: nothing added") << h << false << h;
        QTest::newRow("three lines: left alone") << h.mid(0, 3) << false << h.mid(0, 3);
        QTest::newRow("header not repaired") << QStringList{"x", "x", "x", "x", "x", "x", a}
                                             << true
                                             << QStringList{"x", "x", "x", "x", "x", "x", Sep, a};
        // clang-format on
    }
    void separators()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, guarded);
        QFETCH(QStringList, after);
        Fixture f;
        f.writeLines(before);
        f.log.writeSeparator(guarded);
        QCOMPARE(f.lines(), after);
    }

    void separatorNeverCreatesTheFile()
    {
        Fixture f;
        f.writeLines(header() + QStringList{zeroLine("23:00:00")}, Day.addDays(-1));
        const QByteArray yesterday = f.bytes(Day.addDays(-1));
        f.log.writeSeparator(true);
        f.log.writeSeparator(false);
        QVERIFY(!QFile::exists(f.path()));
        QCOMPARE(f.bytes(Day.addDays(-1)), yesterday);
    }

    void recordingOffWhileRunningThenEmulationOff()
    {
        Fixture f;
        f.controls.recording = true;
        f.controls.isRunning = true;
        f.logAt(QTime(10, 0, 1));
        f.logAt(QTime(10, 0, 2));
        f.log.toggleRecording(); // recording off, emulation goes on
        QVERIFY(!f.controls.recording);
        f.logAt(QTime(10, 0, 2, 500));
        f.logAt(QTime(10, 0, 3));
        f.logAt(QTime(10, 0, 4));
        const QStringList closed =
            header() + QStringList{Sep, zeroLine("10:00:02"), zeroLine("10:00:01"), Sep};
        QCOMPARE(f.lines(), closed);

        f.controls.isRunning = false; // emulation switched off
        f.log.writeSeparator(false);
        QCOMPARE(f.lines(), header() + QStringList{Sep} + closed.mid(6));
        f.log.writeSeparator(true); // Stop: no third
        f.logAt(QTime(10, 0, 5));   // nothing runs, nothing records
        QCOMPARE(f.lines(), header() + QStringList{Sep} + closed.mid(6));
    }

    void stopWithRecordingOn()
    {
        Fixture f;
        f.controls.recording = true;
        f.logAt(QTime(10, 0, 1));
        f.log.writeSeparator(true); // Stop
        f.logAt(QTime(10, 0, 2));
        QCOMPARE(f.lines(),
                 (header() + QStringList{zeroLine("10:00:02"), Sep, zeroLine("10:00:01"), Sep}));
    }

    void oneLinePerNewSecond_data()
    {
        QTest::addColumn<QList<QTime>>("ticks");
        QTest::addColumn<QStringList>("times"); // newest first
        // clang-format off
        QTest::newRow("two ticks in one second")
            << QList<QTime>{QTime(9, 0, 1), QTime(9, 0, 1, 500)} << QStringList{"09:00:01"};
        QTest::newRow("half-second ticks")
            << QList<QTime>{QTime(9, 0, 1), QTime(9, 0, 1, 500), QTime(9, 0, 2),
                            QTime(9, 0, 2, 500), QTime(9, 0, 3)}
            << QStringList{"09:00:03", "09:00:02", "09:00:01"};
        QTest::newRow("a late timer skips a second")
            << QList<QTime>{QTime(9, 0, 1), QTime(9, 0, 3)} << QStringList{"09:00:03", "09:00:01"};
        // The last second starts at 0, so a first tick at second 0 adds nothing.
        QTest::newRow("first tick at second 0")
            << QList<QTime>{QTime(9, 1, 0), QTime(9, 1, 1)} << QStringList{"09:01:01"};
        // Only the second of the minute is compared.
        QTest::newRow("same second a minute later")
            << QList<QTime>{QTime(9, 0, 7), QTime(9, 1, 7)} << QStringList{"09:00:07"};
        // clang-format on
    }
    void oneLinePerNewSecond()
    {
        QFETCH(QList<QTime>, ticks);
        QFETCH(QStringList, times);
        Fixture f;
        f.controls.recording = true;
        for (const QTime &t : ticks)
            f.logAt(t);
        QStringList expected = header();
        for (const QString &t : times)
            expected << zeroLine(t);
        QCOMPARE(f.lines(), expected + QStringList{Sep});
    }

    void recordsWhileStopped()
    {
        Fixture f;
        f.controls.recording = true;
        f.live.volts[5] = TypedNumber<double>::read("3,5");
        f.logAt(QTime(9, 0, 1));
        f.logAt(QTime(9, 0, 2));
        const QStringList lines = f.lines();
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[6].mid(8), lines[7].mid(8));
        QVERIFY(lines[6].contains(QStringLiteral("03,500")));
    }

    void offAndIdleDoesNothing()
    {
        Fixture f;
        f.logAt(QTime(9, 0, 1));
        QVERIFY(!QFile::exists(f.path()));
        const QStringList open = header() + QStringList{zeroLine("08:00:00")};
        f.writeLines(open);
        f.logAt(QTime(9, 0, 2));
        QCOMPARE(f.lines(), open);
    }

    void midnightMovesToTheNextDaysFile()
    {
        Fixture f;
        f.controls.recording = true;
        f.logAt(QTime(23, 59, 58));
        f.logAt(QTime(23, 59, 59));
        const QByteArray yesterday = f.bytes();
        const QDate next = Day.addDays(1);
        f.logAt(QTime(0, 0, 0), next);
        QCOMPARE(f.log.todaysPath(), f.dir.filePath("Детализация_01.01.08.txt"));
        QCOMPARE(f.lines(next), (header(next) + QStringList{zeroLine("00:00:00"), Sep}));
        QVERIFY(f.lines(next).at(2).startsWith("01.01.08 |"));
        QCOMPARE(f.bytes(), yesterday); // no closing separator, not touched again
        f.log.writeSeparator(true);     // as the next start-up does
        QCOMPARE(f.bytes(), yesterday);
    }

    // The day left cannot be written: its lines stay in its journal, which
    // the next start puts into the file. Lines its journal could not take
    // either are lost, and said so.
    void aDayLeftThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("journalFails");
        QTest::addColumn<QStringList>("lost");
        QTest::addColumn<QStringList>("recovered"); // the day's file after the next start
        QTest::newRow("its journal works")
            << false << QStringList{}
            << (header() + QStringList{zeroLine("23:59:59"), zeroLine("23:59:58"), Sep});
        QTest::newRow("its journal fails too")
            << true << QStringList{"нет строк за 23:59:59: " + FullText}
            << (header() + QStringList{zeroLine("23:59:58"), Sep});
    }
    void aDayLeftThatCannotBeWritten()
    {
        QFETCH(bool, journalFails);
        QFETCH(QStringList, lost);
        QFETCH(QStringList, recovered);
        Fixture f;
        f.log.tellMissingSeconds(true);
        f.controls.recording = true;
        if (journalFails) // a folder in its place stops root as well
            QVERIFY(QDir(f.dir.path()).mkdir(detailFileName(Day) + ".journal"));
        f.logAt(QTime(23, 59, 58));
        f.log.waitForWriter();
        f.files.full = f.path();
        f.logAt(QTime(23, 59, 59));
        f.logAt(QTime(0, 0, 0), Day.addDays(1));
        f.log.flush();
        QStringList said;
        for (const QString &text : f.errors.texts)
            if (text.startsWith("нет строк"))
                said << text;
        QCOMPARE(said, lost);
        // Told once; a failing journal's report may have begun the spell.
        QVERIFY2(journalFails ? f.errors.texts.count(FullText) <= 1
                              : f.errors.texts.count(FullText) == 1,
                 qPrintable(f.errors.texts.join('\n')));
        QCOMPARE(QFileInfo::exists(journalPathOf(f.path())), true); // kept, or the folder

        f.files.full.clear();
        DetailLog again{f.live, f.controls, f.clock, f.errors, f.files, f.dir.path()};
        again.recoverJournals();
        again.flush();
        QCOMPARE(splitTextLines(decodeCp1251(f.rawBytes())), recovered);
        QCOMPARE(QFileInfo(journalPathOf(f.path())).isFile(), false); // taken in and gone
    }

    void badNumberEndsTheStep_data()
    {
        QTest::addColumn<int>("channel"); // 0: the full-scale text
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("voltage") << 1 << "abc" << "'abc' is not a valid floating point value";
        QTest::newRow("empty voltage") << 5 << "" << "'' is not a valid floating point value";
        QTest::newRow("full scale with decimals") << 0 << "9,5" << "'9,5' is not a valid integer value";
        // clang-format on
    }
    void badNumberEndsTheStep()
    {
        QFETCH(int, channel);
        QFETCH(QString, text);
        QFETCH(QString, error);
        Fixture f;
        f.controls.recording = true;
        if (channel == 0)
            f.controls.fullScaleText = text;
        else
            f.live.volts[channel] = TypedNumber<double>::read(text);
        for (const QTime &t : {QTime(9, 0, 1), QTime(9, 0, 2)}) {
            f.clock.set(QDateTime(Day, t));
            try {
                f.log.logReadings();
                QFAIL("no error raised");
            } catch (const AppError &e) {
                QCOMPARE(e.text(), error);
            }
        }
        QVERIFY(QFile::exists(f.path())); // created empty, nothing more
        QCOMPARE(f.bytes(), QByteArray());
        QCOMPARE(f.log.lastLogSecond(), 0);
        f.setVolts({"0", "0", "0", "0", "0"});
        f.controls.fullScaleText = "10";
        f.logAt(QTime(9, 0, 3));
        QCOMPARE(f.lines(), (header() + QStringList{zeroLine("09:00:03"), Sep}));
    }

    // A step ended by a bad text leaves nothing behind for the next step to
    // write: a file of another kind under today's name stays as it is.
    void failedStepLeavesAForeignFileAlone_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<bool>("guarded");
        // clang-format off
        QTest::newRow("three lines, guarded separator") << 3 << true;
        QTest::newRow("three lines, unguarded separator") << 3 << false;
        QTest::newRow("six lines, guarded separator") << 6 << true;
        // clang-format on
    }
    void failedStepLeavesAForeignFileAlone()
    {
        QFETCH(int, lineCount);
        QFETCH(bool, guarded);
        Fixture f;
        QStringList foreign;
        for (int i = 1; i <= lineCount; ++i)
            foreign << QStringLiteral("строка %1 пользователя").arg(i);
        f.writeLines(foreign);
        const QByteArray before = f.bytes();
        f.controls.recording = true;
        f.live.volts[3] = TypedNumber<double>::read("abc");
        f.clock.set(QDateTime(Day, QTime(9, 0, 1)));
        QVERIFY_THROWS_EXCEPTION(AppError, f.log.logReadings());
        f.log.writeSeparator(guarded);
        QCOMPARE(f.bytes(), before);
    }

    // The writer keeps the file's bytes between rewrites; another program's
    // change to the file between two rewrites must still be seen.
    void changesByOthersAreKept_data()
    {
        QTest::addColumn<int>("change");
        // clang-format off
        QTest::newRow("a line edited in place, same size") << 0;
        QTest::newRow("lines appended") << 1;
        QTest::newRow("file deleted") << 2;
        // clang-format on
    }
    void changesByOthersAreKept()
    {
        QFETCH(int, change);
        Fixture f;
        f.controls.recording = true;
        f.logAt(QTime(9, 0, 1));
        QStringList lines = f.lines();
        const QDateTime written = QFileInfo(f.path()).lastModified();
        QStringList expected = header() + QStringList{zeroLine("09:00:02")};
        switch (change) {
        case 0:
            lines[6].replace(QStringLiteral("09:00:01"), QStringLiteral("09:00:09"));
            f.writeLines(lines);
            expected += lines.mid(6);
            break;
        case 1:
            lines << "note";
            f.writeLines(lines);
            expected += lines.mid(6);
            break;
        case 2:
            QVERIFY(QFile::remove(f.path()));
            expected << Sep;
            break;
        }
        if (change != 2) {
            // An editor saves a moment later: a new time even where the
            // file system's clock is coarse.
            QFile file(f.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written.addSecs(1), QFileDevice::FileModificationTime));
        }
        f.logAt(QTime(9, 0, 2));
        QCOMPARE(f.lines(), expected);
    }

    void unreadableFileLosesNothing()
    {
        Fixture f;
        f.controls.recording = true;
        f.controls.isRunning = true;
        f.logAt(QTime(9, 0, 1));
        f.logAt(QTime(9, 0, 2));
        const QByteArray before = f.bytes();
        // Root reads any file whatever its permissions, so the day's name is
        // taken by a directory: opening it fails for every user.
        const QString aside = f.dir.filePath("aside.txt");
        QVERIFY(QFile::rename(f.path(), aside));
        QVERIFY(QDir(f.dir.path()).mkdir(detailFileName(Day)));
        for (const QTime &t : {QTime(9, 0, 3), QTime(9, 0, 3, 500), QTime(9, 0, 4)})
            f.logAt(t);
        f.log.writeSeparator(true);
        f.controls.recording = false;
        f.logAt(QTime(9, 0, 5)); // the guarded separator meets it too
        f.log.waitForWriter();   // the rewrites handed over meet it
        QCOMPARE(f.errors.texts.size(), 1);
        QVERIFY2(f.errors.texts[0].startsWith(
                     QStringLiteral("Ошибка чтения файла детализации Детализация_12.31.07.txt: ")),
                 qPrintable(f.errors.texts[0]));
        QVERIFY(QFileInfo(f.path()).isDir());
        QCOMPARE(QFile(aside).size(), before.size());

        // The last step started a rewrite: let it fail on the directory
        // before the name is free for a moment, or it makes a new file there.
        f.log.waitForWriter();
        QVERIFY(QDir(f.dir.path()).rmdir(detailFileName(Day)));
        QVERIFY(QFile::rename(aside, f.path()));
        f.controls.recording = true;
        f.logAt(QTime(9, 0, 6));
        // The seconds of the failure were kept, and the Stop's separator.
        QCOMPARE(f.lines(), (header() + QStringList{zeroLine("09:00:06"), Sep, zeroLine("09:00:04"),
                                                    zeroLine("09:00:03"), zeroLine("09:00:02"),
                                                    zeroLine("09:00:01"), Sep}));
        QCOMPARE(f.errors.texts.size(), 1);

        // A later spell of failure is reported again.
        QVERIFY(QFile::rename(f.path(), aside));
        QVERIFY(QDir(f.dir.path()).mkdir(detailFileName(Day)));
        f.logAt(QTime(9, 0, 7));
        f.log.flush();
        QCOMPARE(f.errors.texts.size(), 2);
    }

#ifdef Q_OS_UNIX
    void failedWriteIsRetriedWithItsLines()
    {
        Fixture f;
        f.controls.recording = true;
        f.logAt(QTime(9, 0, 1));
        const QByteArray before = f.bytes();

        // A file size limit stops writes for root as well (permissions would
        // not); it stands in for a full disk. The signal it raises is ignored
        // so that the write returns an error instead.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(before.size());
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        f.logAt(QTime(9, 0, 2));
        f.logAt(QTime(9, 0, 2, 500));
        f.logAt(QTime(9, 0, 3));
        f.log.flush(); // fails as well
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(f.rawBytes(), before); // the old file stays whole
        QCOMPARE(f.errors.texts.size(), 1);
        QVERIFY2(f.errors.texts[0].startsWith(
                     QStringLiteral("Ошибка записи файла детализации Детализация_12.31.07.txt: ")),
                 qPrintable(f.errors.texts[0]));
        // No temporary left; the journal keeps the two seconds.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files),
                 QStringList({detailFileName(Day), detailFileName(Day) + ".journal"}));
        QStringList journal;
        QString error;
        QVERIFY(readJournalLines(journalPathOf(f.path()), journal, error));
        QCOMPARE(journal, QStringList({zeroLine("09:00:02"), zeroLine("09:00:03")}));

        f.logAt(QTime(9, 0, 3, 500)); // no new second, but the kept lines go out
        QCOMPARE(f.lines(), (header() + QStringList{zeroLine("09:00:03"), zeroLine("09:00:02"),
                                                    zeroLine("09:00:01"), Sep}));
        QCOMPARE(f.errors.texts.size(), 1);
        QVERIFY(readJournalLines(journalPathOf(f.path()), journal, error));
        QCOMPARE(journal, QStringList()); // emptied once the file has them
    }
#endif

    void aSameBytesStepLeavesTheFileAlone()
    {
        Fixture f;
        f.controls.recording = true;
        f.logAt(QTime(9, 0, 1));
        f.log.writeSeparator(true);
        f.log.waitForWriter(); // the stop hands the file over and goes on
        const QDateTime written = QFileInfo(f.path()).lastModified();
        const QByteArray bytes = f.bytes();
        {
            QFile file(f.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
        }
        const QDateTime marked = QFileInfo(f.path()).lastModified();
        f.logAt(QTime(9, 0, 1, 500));
        f.log.writeSeparator(true);
        QCOMPARE(f.bytes(), bytes);
        QCOMPARE(QFileInfo(f.path()).lastModified(), marked);
    }

    // The day file is rewritten once per period while lines come; the
    // journal holds the seconds in between. Stop and the change of day write
    // at once. Each step is a time ("hh:mm:ss"), "stop", or "next hh:mm:ss"
    // on the next day; the file is looked at without forcing a rewrite.
    void rewritesByPeriod_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("inFile"); // the first day's, newest first; "~" a separator
        QTest::addColumn<int>("inJournal");
        // clang-format off
        QTest::newRow("every second")
            << 1 << QStringList{"12:00:01", "12:00:02", "12:00:03"}
            << QStringList{"12:00:03", "12:00:02", "12:00:01", "~"} << 0;
        QTest::newRow("every minute: the header and first line at once")
            << 60 << QStringList{"12:00:01", "12:00:02", "12:00:03", "12:00:04"}
            << QStringList{"12:00:01", "~"} << 3;
        QTest::newRow("every minute: the minute's turn")
            << 60 << QStringList{"12:00:58", "12:00:59", "12:01:00", "12:01:01"}
            << QStringList{"12:01:00", "12:00:59", "12:00:58", "~"} << 1;
        QTest::newRow("every minute: half-second ticks")
            << 60 << QStringList{"12:00:58", "12:00:58.5", "12:00:59", "12:00:59.5", "12:01:00"}
            << QStringList{"12:01:00", "12:00:59", "12:00:58", "~"} << 0;
        QTest::newRow("every minute: a stop writes at once")
            << 60 << QStringList{"12:00:01", "12:00:02", "12:00:03", "stop"}
            << QStringList{"~", "12:00:03", "12:00:02", "12:00:01", "~"} << 0;
        QTest::newRow("every hour: the day's change writes the last day")
            << 3600 << QStringList{"23:59:57", "23:59:58", "23:59:59", "next 00:00:00"}
            << QStringList{"23:59:59", "23:59:58", "23:59:57", "~"} << 0;
        // clang-format on
    }
    void rewritesByPeriod()
    {
        QFETCH(int, period);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, inFile);
        QFETCH(int, inJournal);
        Fixture f;
        f.log.setRewritePeriod(std::chrono::seconds(period));
        f.controls.recording = true;
        f.controls.isRunning = true;
        for (const QString &step : steps) {
            if (step == QLatin1String("stop")) {
                f.log.writeSeparator(true);
            } else if (step.startsWith(QLatin1String("next "))) {
                f.logAt(QTime::fromString(step.mid(5), "HH:mm:ss"), Day.addDays(1));
            } else {
                f.logAt(QTime::fromString(step, step.size() > 8 ? "HH:mm:ss.z" : "HH:mm:ss"));
            }
            f.log.waitForWriter();
        }
        QStringList times;
        for (const QString &line : splitTextLines(decodeCp1251(f.rawBytes())).mid(6))
            times << (line == Sep ? QStringLiteral("~") : line.left(8));
        QCOMPARE(times, inFile);
        // The journal may keep lines the file has too; those it alone has
        // are the seconds since the last rewrite.
        QStringList journal;
        QString error;
        QVERIFY(readJournalLines(journalPathOf(f.path()), journal, error));
        const QStringList top = splitTextLines(decodeCp1251(f.rawBytes())).mid(6);
        QCOMPARE(journal.size() - journalLinesInFile(top, journal), qsizetype(inJournal));
        // Nothing is lost on the way: the reader's day has every second.
        DayRecord record;
        QVERIFY(loadDayFile(f.path(), record, &error));
        QCOMPARE(qsizetype(record.points.size()), inFile.size() - inFile.count("~") + inJournal);
        QCOMPARE(f.lines().size() - 6 - inFile.size(), inJournal);
    }

    // A program started again within the second its last run wrote (a crash
    // and a quick restart) writes that second once; the next one as usual.
    void restartWithinTheSameSecond()
    {
        Fixture f;
        f.controls.recording = true;
        f.logAt(QTime(12, 0, 1));
        f.log.writeSeparator(true);
        f.log.flush(); // as its exit does
        for (bool flushed : {true, false}) {
            DetailLog again{f.live, f.controls, f.clock, f.errors, f.files, f.dir.path()};
            again.recoverJournals();
            f.clock.set(QDateTime(Day, QTime(12, 0, 1, 600)));
            again.logReadings();
            if (flushed)
                again.flush();
        }
        DetailLog last{f.live, f.controls, f.clock, f.errors, f.files, f.dir.path()};
        last.recoverJournals();
        f.clock.set(QDateTime(Day, QTime(12, 0, 2)));
        last.logReadings();
        last.flush();
        QCOMPARE(f.rawBytes(), encodeCrLfLines(header() + QStringList{zeroLine("12:00:02"), Sep,
                                                                      zeroLine("12:00:01"), Sep}));
    }

    void switchToggles()
    {
        Fixture f;
        f.log.toggleRecording();
        QVERIFY(f.controls.recording);
        f.log.toggleRecording();
        QVERIFY(!f.controls.recording);
        QVERIFY(!QFile::exists(f.path())); // the click itself writes nothing
    }
};

ORTAVIX_TEST(DetailLogTest)
#include "detail_log_test.moc"
