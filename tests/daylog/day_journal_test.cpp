// The journal beside a day file: what a start-up and the readers make of it.
#include "core/live_values.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_file_reader.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_text.h"
#include "fake_log_controls.h"
#include "platform/file_replacer.h"
#include "platform/stale_temporaries.h"
#include "support/manual_clock.h"
#include "support/recording_error_report.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The clock in the start-up test is set to this day, which is what makes a file today's or an
// earlier day's.
const QDate Today(2026, 12, 17);
// As wide as a line from line(): 8 characters of time, five values of 9 with their bars and six
// outputs of 4, so 8 + 45 + 24 = 77.
const QString Sep(77, QLatin1Char('~'));

// Lines differ in their time alone, so each time stands for one distinct line when the lists are
// compared.
QString line(const QString &time)
{
    return time +
           QStringLiteral(" | 01,000 | 02,000 | 03,000 | 04,000 | 05,000 | 0 | 1 | 0 | 0 | 0 | 0");
}

QStringList header(const QDate &date)
{
    return detailHeaderLines(date).mid(0, 6);
}

// A short write counts as a failure too, so a test does not go on with half a file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A missing file gives one marker line and not an empty list, so it cannot pass for an empty file
// in a comparison.
QStringList readLines(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? splitTextLines(decodeCp1251(f.readAll()))
                                       : QStringList{"(missing)"};
}

} // namespace

class DayJournalTest : public QObject
{
    Q_OBJECT
private slots:
    void linesTheFileHolds_data()
    {
        QTest::addColumn<QStringList>("file"); // newest first
        // Oldest first, the reverse of the day file, because the journal is added to at its end.
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<int>("held");
        const QString a = line("10:00:01"), b = line("10:00:02"), c = line("10:00:03");
        // clang-format off
        QTest::newRow("none yet") << QStringList{line("09:00:00"), Sep} << QStringList{a, b} << 0;
        QTest::newRow("empty file") << QStringList{} << QStringList{a} << 0;
        // The count is the longest start of the journal that, turned round, is the top of the
        // file: a, b turned round is b, a, so both are held.
        QTest::newRow("all of them") << QStringList{b, a, Sep} << QStringList{a, b} << 2;
        QTest::newRow("the first of three") << QStringList{a, Sep} << QStringList{a, b, c} << 1;
        // Taken as the journal's first: the file ends up the same either way.
        QTest::newRow("a separator on top may be the journal's")
            << QStringList{Sep, a} << QStringList{Sep, b, Sep} << 1;
        // The first separator alone would match with 1, but the top three lines turned round are
        // Sep, b, Sep, which is also how the journal starts; the longer match counts, and only c
        // is new.
        QTest::newRow("separators repeat") << QStringList{Sep, b, Sep, a}
                                           << QStringList{Sep, b, Sep, c} << 3;
        // Two lines would need b, a on top. The one line that fits is a, which is both the file's
        // top and the journal's first, so the count is 1 although both texts are in the file.
        QTest::newRow("same text, but the order differs") << QStringList{a, b} << QStringList{a, b} << 1;
        // clang-format on
    }
    void linesTheFileHolds()
    {
        QFETCH(QStringList, file);
        QFETCH(QStringList, journal);
        QFETCH(int, held);
        QCOMPARE(journalLinesInFile(file, journal), qsizetype(held));
    }

    // A start-up after a kill: every line of every journal is in its day file
    // once, in order, and the journals are gone once written.
    void startUpPutsJournalsIntoTheirFiles_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QByteArray>("file"); // null: none
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QStringList>("after"); // from line 6 on
        const QString a = line("10:00:01"), b = line("10:00:02"), c = line("10:00:03");
        // The file before a rewrite, holding a; rewritten is the same file after b has been added
        // on top. The rows pair each with a journal to show where the kill came.
        const QByteArray old = encodeCrLfLines(header(Today) + QStringList{a, Sep});
        const QByteArray rewritten = encodeCrLfLines(header(Today) + QStringList{b, a, Sep});
        const QByteArray ab = encodeCrLfLines({a, b});
        const QByteArray bc = encodeCrLfLines({b, c});
        // clang-format off
        QTest::newRow("killed between rewrites") << 0 << old << bc << QStringList{c, b, a, Sep};
        // The file already holds both journal lines, so putting the journal in again must not
        // double them.
        QTest::newRow("killed after a rewrite, before the journal was emptied")
            << 0 << rewritten << ab << QStringList{b, a, Sep};
        // Of b and c the file has b on top, so c alone is added.
        QTest::newRow("the rewrite took the first of them")
            << 0 << rewritten << encodeCrLfLines({b, c}) << QStringList{c, b, a, Sep};
        // A null array means that no day file is written, so recovery has to make one, header
        // included.
        QTest::newRow("no day file yet") << 0 << QByteArray() << ab << QStringList{b, a, Sep};
        // The tail "10:00:0" has no line end and is dropped, while the whole lines before it are
        // kept.
        QTest::newRow("a power cut cut the last line")
            << 0 << old << bc + QByteArray("10:00:0") << QStringList{c, b, a, Sep};
        QTest::newRow("yesterday's, found today") << 1 << old << bc << QStringList{c, b, a, Sep};
        // Empty but not null, so both files exist; the journal must go away and leave the day file
        // as it was.
        QTest::newRow("an empty journal") << 2 << old << QByteArray("") << QStringList{a, Sep};
        // clang-format on
    }
    void startUpPutsJournalsIntoTheirFiles()
    {
        QFETCH(int, daysAgo);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, after);
        const QDate day = Today.addDays(-daysAgo);
        QTemporaryDir dir;
        const QString path = dir.filePath(detailFileName(day));
        // The rows are built with Today's header before the day is known, so the date line, index
        // 2, is swapped for that of the day under test. isNull() and not isEmpty() decides, as an
        // empty file would still be a file.
        if (!file.isNull())
            QVERIFY(writeBytes(path, file.replace(encodeCp1251(detailHeaderLines(Today).at(2)),
                                                  encodeCp1251(detailHeaderLines(day).at(2)))));
        QVERIFY(writeBytes(journalPathOf(path), journal));

        LiveValues live;
        FakeLogControls controls;
        // The clock stands at noon of Today, so the log's idea of the current day does not depend
        // on when the test runs.
        ManualClock clock{QDateTime(Today, QTime(12, 0))};
        RecordingErrorReport errors;
        DiskFileReplacer files;
        DetailLog log{live, controls, clock, errors, files, dir.path()};
        log.recoverJournals();
        // An earlier day's lines are handed to the writer at once, and the
        // journal goes once they are in its file.
        log.waitForWriter();
        // Checked for earlier days only; today's lines may stay in the journal until flush()
        // below.
        if (daysAgo > 0)
            QVERIFY(!QFile::exists(journalPathOf(path)));
        // Readers see the lines before the file has them.
        DayRecord record;
        QString error;
        QVERIFY2(loadDayFile(path, record, &error), qPrintable(error));
        // Each line after the header is a point unless it is a separator: c, b, a, Sep gives 4 - 1
        // = 3.
        QCOMPARE(qsizetype(record.points.size()), after.size() - after.count(Sep));
        // After this the day file alone must hold the lines, so it is read raw below, without the
        // journal's help.
        log.flush();
        QCOMPARE(readLines(path), header(day) + after);
        QCOMPARE(errors.texts, QStringList());
    }

    // What a reader makes of a day file and its journal: each second once.
    void readersSeeTheJournal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(detailFileName(Today));
        const QString a = line("10:00:01"), b = line("10:00:02"), c = line("10:00:03");
        QVERIFY(writeBytes(path, encodeCrLfLines(header(Today) + QStringList{b, a, Sep})));
        QVERIFY(writeBytes(journalPathOf(path), encodeCrLfLines({b, c})));
        DayRecord record;
        QString error;
        QVERIFY2(loadDayFile(path, record, &error), qPrintable(error));
        // b is in the file and in the journal, yet a, b and c make three points, not four.
        QCOMPARE(record.points.size(), size_t(3));
        QCOMPARE(record.points.back().time, QTime(10, 0, 3));
        QCOMPARE(record.skippedLines, 0);
        // Six header lines and the three written here; reading merges the journal in memory and
        // does not write it into the file.
        QCOMPARE(readLines(path).size(), 9); // the file itself untouched
    }

    void staleTemporariesCleanUpLeavesTheJournal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(detailFileName(Today));
        QVERIFY(writeBytes(path, encodeCrLfLines(header(Today))));
        QVERIFY(writeBytes(journalPathOf(path), encodeCrLfLines({line("10:00:01")})));
        QVERIFY(writeBytes(path + ".AbCdEf", "cut")); // a killed rewrite's
        // An age limit of 0 seconds lets the temporary made a moment ago count as stale, so the
        // test need not wait.
        removeStaleSaveTemporaries(dir.path(), detailFileNamePattern(), std::chrono::seconds(0));
        QVERIFY(!QFile::exists(path + ".AbCdEf"));
        QVERIFY(QFile::exists(journalPathOf(path)));
        // The journal's name gives no date, so code that finds day files by dayFileDate does not
        // take it for one.
        QVERIFY(dayFileDate(QFileInfo(journalPathOf(path)).fileName()).isNull());
    }
};

ORTAVIX_TEST(DayJournalTest)
#include "day_journal_test.moc"
