// --keep-days: which files of a service's directory go, in a real folder.

#include "service/old_day_files.h"
#include "service/old_day_files_removal.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Runs the removal of expired day files against temporary folders, first as a direct call to
// removeOldDayFiles() and then through OldDayFilesRemoval, which works on another thread and hands
// a Result back. Qt Test pairs a slot with the _data slot of the same stem and calls it once per
// row. Today's date is passed in as a fixed value, so the outcome doesn't depend on the machine's
// clock. In the threaded test the steps build on one another: the second removal takes the file
// that the first one had to leave.
class OldDayFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void removesOnlyOldDayFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // Today is 15 March 2026; three days are kept: the 13th to the 15th.
        QTest::newRow("day file, a year old") << "Детализация_03.15.25.txt" << true;
        // The first kept day is today less keepDays plus one: 15 - 3 + 1 = 13, so the 12th is the
        // newest day that goes.
        QTest::newRow("day file, the day before the kept ones")
            << "Детализация_03.12.26.txt" << true;
        QTest::newRow("its journal") << "Детализация_03.12.26.txt.journal" << true;
        QTest::newRow("oldest kept day") << "Детализация_03.13.26.txt" << false;
        QTest::newRow("today") << "Детализация_03.15.26.txt" << false;
        QTest::newRow("today's journal") << "Детализация_03.15.26.txt.journal" << false;
        // A date later than today is kept, so a wrong clock can't cost the newest files.
        QTest::newRow("after today (a clock set back)") << "Детализация_12.31.26.txt" << false;
        // The digits have the right shape, but 30 February is no date, and a name without a valid
        // date stays.
        QTest::newRow("no such date") << "Детализация_02.30.20.txt" << false;
        // From here the dates are old enough to go, so a file that stays owes it to the rest of
        // its name.
        QTest::newRow("copy beside it") << "Детализация_03.12.20.txt.bak" << false;
        QTest::newRow("prefix") << "old_Детализация_03.12.20.txt" << false;
        QTest::newRow("four-digit year") << "Детализация_03.12.2020.txt" << false;
        QTest::newRow("other letters") << "Detalizaciya_03.12.20.txt" << false;
        QTest::newRow("a write's leftover") << "Детализация_03.12.20.txt.tmp1234" << false;
        // In a regular expression $ also matches before a final line break, so a pattern ending in
        // it would take this name for a day file.
        QTest::newRow("a line break after it") << "Детализация_03.12.20.txt\n" << false;
        QTest::newRow("a journal with a line break after it")
            << "Детализация_03.12.20.txt.journal\n"
            << false;
        QTest::newRow("a space after it") << "Детализация_03.12.20.txt " << false;
        QTest::newRow("a line break inside") << "Детализация_03.12.20\n.txt" << false;
        QTest::newRow("settings") << "Ortavix.dat" << false;
        // The words before the colon tell the test body what to create and are cut off before the
        // name is used.
        QTest::newRow("link named as an old day file") << "link:Детализация_01.01.20.txt" << false;
        QTest::newRow("folder named as an old day file") << "dir:Детализация_01.02.20.txt" << false;
    }
    void removesOnlyOldDayFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        // The link's target lies in a second folder, so a removal that followed the link would
        // show as a loss there.
        const QString target = elsewhere.filePath("Детализация_01.01.20.txt");
        QFile targetFile(target);
        QVERIFY(targetFile.open(QIODevice::WriteOnly));
        targetFile.close();
        QString file = name;
        if (name.startsWith("link:")) {
            file = name.mid(5);
            QVERIFY(QFile::link(target, dir.filePath(file)));
        } else if (name.startsWith("dir:")) {
            file = name.mid(4);
            QVERIFY(QDir(dir.path()).mkdir(file));
        } else {
            // The file is closed when f leaves this block, before the removal runs.
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QStringList failed;
        const QStringList gone =
            removeOldDayFiles(QDir(dir.path()), QDate(2026, 3, 15), 3, &failed);
        // The whole list is compared, so a removed file must be reported once and a kept one not
        // at all.
        QCOMPARE(gone, removed ? QStringList{file} : QStringList{});
        QVERIFY(failed.isEmpty());
        // exists() follows a link and is false once its target is gone; isSymLink() looks at the
        // link itself, so a surviving link counts either way.
        QCOMPARE(QFileInfo::exists(dir.filePath(file)) || QFileInfo(dir.filePath(file)).isSymLink(),
                 !removed);
        QVERIFY(QFile::exists(target)); // a link's file is never touched
    }

    // Whatever a name holds, it is told on one line and can be read back.
    void namesAreToldOnOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        QTest::newRow("plain") << "Детализация_03.12.20.txt"
                               << "Детализация_03.12.20.txt";
        QTest::newRow("line breaks") << "a\nb\r\n"
                                     << "a\\nb\\r\\n";
        QTest::newRow("tab and escape") << "a\tb\x1b"
                                        << "a\\tb\\x1b";
        // The name holds a real backslash and the letter n. Doubling the backslash keeps it apart
        // from a line break, which is told as a single backslash and n.
        QTest::newRow("backslash") << "a\\n"
                                   << "a\\\\n";
        // U+2028 breaks a line but is not a control character, so a test for control characters
        // alone would miss it.
        QTest::newRow("line separator") << QString("a") + QChar(0x2028) << "a\\u2028";
    }
    void namesAreToldOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, told);
        QCOMPARE(printableFileName(name), told);
    }

    // Zero has to be a case of its own: by the usual count the first kept day would be 15 - 0 + 1
    // = 16, and even today's file would go.
    void keepDaysZeroKeepsAll()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("Детализация_01.01.20.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(removeOldDayFiles(QDir(dir.path()), QDate(2026, 3, 15), 0, nullptr),
                 QStringList{});
        QVERIFY(f.exists());
    }

    // At a new day the service's removal runs on a thread of its own: the
    // caller goes on at once, and the result comes back on its thread.
    void newDayRemovalComesBackOnTheCallersThread()
    {
        QTemporaryDir dir;
        const auto touch = [&](const QString &name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch("Детализация_03.12.26.txt");
        touch("Детализация_03.13.26.txt");
        // Locals are destroyed in reverse order, so context and both lists outlive removal, whose
        // callback writes to the lists by reference.
        QObject context;
        QList<OldDayFilesRemoval::Result> results;
        QList<QThread *> threads;
        OldDayFilesRemoval removal(&context, [&](const OldDayFilesRemoval::Result &r) {
            results << r;
            threads << QThread::currentThread();
        });
        QVERIFY(removal.start(dir.path(), QDate(2026, 3, 15), 3));
        // No events are processed between start() and these checks, so a worker that has already
        // finished must still count as running until its result is handed over.
        QVERIFY(results.isEmpty()); // not given within the call
        QVERIFY(removal.running());
        // The refused call carries the next day, for which the 13th is too old; had it run, the
        // later check that this file still exists would fail.
        QVERIFY(!removal.start(dir.path(), QDate(2026, 3, 16), 3)); // one at a time
        // Runs the event loop while waiting, which lets the result reach this thread.
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(threads.first(), QThread::currentThread());
        QVERIFY(!removal.running());
        QCOMPARE(results.first().removed, QStringList{"Детализация_03.12.26.txt"});
        QCOMPARE(OldDayFilesRemoval::lines(results.first()),
                 QStringList{"--keep-days 3: удалены дневные файлы раньше 13.03.2026: "
                             "Детализация_03.12.26.txt"});
        QVERIFY(!QFile::exists(dir.filePath("Детализация_03.12.26.txt")));
        QVERIFY(QFile::exists(dir.filePath("Детализация_03.13.26.txt")));

        // The service's stop: waited for and given at once, and only once.
        QVERIFY(removal.start(dir.path(), QDate(2026, 3, 16), 3));
        // Counting from 16 March the first kept day is the 14th, so the 13th goes now. The result
        // must be there when wait() returns, without a turn of the event loop.
        removal.wait();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.last().removed, QStringList{"Детализация_03.13.26.txt"});
        // Gives a second, queued delivery of the same result its chance to arrive, so the count
        // below would catch it.
        QCoreApplication::processEvents();
        QCOMPARE(results.size(), 2);

        // Made by hand, so the wording of a failure is checked without a file that refuses
        // removal. With nothing removed, the failure is the only line told.
        const OldDayFilesRemoval::Result failed{
            .today = QDate(2026, 3, 16),
            .keepDays = 3,
            .removed = {},
            .failed = {"Детализация_03.01.26.txt: Отказано в доступе"}};
        QCOMPARE(OldDayFilesRemoval::lines(failed),
                 QStringList{"старый дневной файл не удалён: Детализация_03.01.26.txt: "
                             "Отказано в доступе"});
    }
};

ORTAVIX_TEST(OldDayFilesTest)
#include "old_day_files_test.moc"
