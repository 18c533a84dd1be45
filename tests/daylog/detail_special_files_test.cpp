// The day's detail file's name taken by something other than a plain file.
#include "core/live_values.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_text.h"
#include "fake_log_controls.h"
#include "platform/file_replacer.h"
#include "support/manual_clock.h"
#include "support/recording_error_report.h"
#include "support/special_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class DetailSpecialNamesTest : public QObject
{
    Q_OBJECT
#ifdef Q_OS_UNIX
private slots:
    // A link to a file is logged through; anything else is refused.
    void nameThatIsNotAFile_data()
    {
        addSpecialNameRows();
    }
    void nameThatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QDate day(2026, 12, 15);
        QTemporaryDir dir;
        LiveValues live;
        FakeLogControls controls;
        controls.recording = true;
        ManualClock clock{QDateTime(day, QTime(9, 0, 1))};
        RecordingErrorReport errors;
        DiskFileReplacer files;
        DetailLog log{live, controls, clock, errors, files, dir.path()};

        const QString name = detailFileName(day);
        const QString path = dir.filePath(name);
        const QString target = dir.filePath(QStringLiteral("kept.txt"));
        const QStringList old = detailHeaderLines(day).mid(0, 6) << QStringLiteral("old line");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(encodeCrLfLines(old));
        }
        QVERIFY(makeSpecialName(kind, path, target));
        const mode_t before = nameKind(path);
        const QStringList entries =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        log.logReadings();
        clock.advanceMs(1000);
        log.writeSeparator(false);
        log.waitForWriter(); // the stop hands the file over and goes on

        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList kept = splitTextLines(decodeCp1251(f.readAll()));
        if (reason.isEmpty()) {
            QCOMPARE(errors.texts, QStringList());
            QCOMPARE(kept.size(), old.size() + 2); // the second's line and the separator
            QVERIFY(kept.at(7).startsWith(QStringLiteral("09:00:01 | ")));
        } else {
            // One report; the name is never waited on and never replaced.
            QCOMPARE(errors.texts, QStringList{QStringLiteral("Ошибка чтения файла детализации "
                                                              "%1: %2")
                                                   .arg(name, reason)});
            QCOMPARE(kept, old);
        }
        QCOMPARE(nameKind(path), before);
        // Nothing else appears but the journal, which keeps the seconds.
        QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        after.removeOne(name + QStringLiteral(".journal"));
        QCOMPARE(after, entries);
    }
#endif
};

ORTAVIX_TEST(DetailSpecialNamesTest)
#include "detail_special_files_test.moc"
