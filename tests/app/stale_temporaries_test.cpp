// What saves killed halfway left behind goes at the next start, and nothing
// else does.
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/error_report_window.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Sets both the access and the modification time one hour back. Flags of 0 make utimensat follow a
// link, so called on a link it changes the times of the target.
bool makeOld(const QString &path)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
#endif

// Creates the parent folders first, because open() does not, which lets names such as
// "old/Ortavix.dat.AbCdEf" work. The file is closed on return, so a later makeOld() is not undone
// by a delayed write.
bool makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("partly written") > 0;
}

} // namespace

class StaleTemporariesTest : public QObject
{
    Q_OBJECT
#ifdef Q_OS_UNIX
private slots:
    // Every row that is kept departs from a removed one in a single respect, so a failing row
    // names the condition that broke.
    void removedAtStartUp_data()
    {
        QTest::addColumn<QString>("kind"); // file, directory, link (to "target")
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("removed");
        // clang-format off
        QTest::newRow("settings save")      << "file" << "Ortavix.dat.AbCdEf"               << true  << true;
        QTest::newRow("day file rewrite")   << "file" << "Детализация_12.15.26.txt.QwErTy" << true  << true;
        QTest::newRow("other day's")        << "file" << "Детализация_01.02.03.txt.zzzzzz" << true  << true;
        // Same name as the first row, but fresh: age alone decides that it stays.
        QTest::newRow("save in progress")   << "file" << "Ortavix.dat.AbCdEf"               << false << false;
        // The tail must be exactly six letters of either case; this row and the next two miss that
        // by one character.
        QTest::newRow("digit in the tail")  << "file" << "Ortavix.dat.AbCdE1"               << true  << false;
        QTest::newRow("seven letters")      << "file" << "Ortavix.dat.AbCdEfg"              << true  << false;
        QTest::newRow("five letters")       << "file" << "Ortavix.dat.AbCdE"                << true  << false;
        QTest::newRow("other case")         << "file" << "ortavix.dat.AbCdEf"               << true  << false;
        QTest::newRow("longer name")        << "file" << "MyOrtavix.dat.AbCdEf"             << true  << false;
        // The day has two digits in each part, so 12.15.26 matches and 12.15.2026 does not.
        QTest::newRow("not a day's name")   << "file" << "Детализация_12.15.2026.txt.QwErTy" << true << false;
        QTest::newRow("in a subfolder")     << "file" << "old/Ortavix.dat.AbCdEf"           << true  << false;
        QTest::newRow("a directory")        << "directory" << "Ortavix.dat.AbCdEf"          << true  << false;
        QTest::newRow("a link")             << "link" << "Ortavix.dat.AbCdEf"               << true  << false;
        // clang-format on
    }
    void removedAtStartUp()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, old);
        QFETCH(bool, removed);
        TestProgram t;
        const QString path = QDir(t.dir()).filePath(name);
        if (kind == "file") {
            QVERIFY(makeFile(path));
        } else if (kind == "directory") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QVERIFY(makeFile(QDir(t.dir()).filePath("target")));
            QVERIFY(makeOld(QDir(t.dir()).filePath("target")));
            // The link text is relative and resolves from the link's own folder, where "target"
            // was just made.
            QVERIFY(QFile::link("target", path));
        }
        if (old)
            QVERIFY(makeOld(path));
        // The leftovers were planted after the program object was built, so this restart is the
        // one that meets them.
        t.restart();
        // exists() follows a link and is false when its target is gone; isSymLink() still counts
        // such a link as present.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void removedBesideALinksFile()
    {
        // A save through a link writes beside the file the link leads to.
        TestProgram t;
        const QDir dir(t.dir());
        QVERIFY(makeFile(dir.filePath("kept/real.dat")));
        QVERIFY(QFile::link("kept/real.dat", dir.filePath("Ortavix.dat")));
        // Both leftovers are equally old and have valid tails. Only real.dat.XyZabc extends the
        // name of the file the link leads to, so only it may go.
        for (const char *name : {"kept/real.dat.XyZabc", "kept/other.dat.XyZabc"}) {
            QVERIFY(makeFile(dir.filePath(name)));
            QVERIFY(makeOld(dir.filePath(name)));
        }
        t.restart();
        // entryList() sorts by name, which fixes the order expected here.
        QCOMPARE(QDir(dir.filePath("kept")).entryList(QDir::Files),
                 QStringList({"other.dat.XyZabc", "real.dat"}));
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }
#endif
};

ORTAVIX_TEST(StaleTemporariesTest)
#include "stale_temporaries_test.moc"
