// `ortavix --csv DAYFILE`, run as a script runs it: no display, the CSV on
// standard output, faults on standard error and in the exit status.

#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "support/program_run.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class CsvCommandTest : public QObject
{
    Q_OBJECT
private slots:
    void writesTheDayAsCsv()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(detailFileName(QDate(2026, 12, 15)));
        QStringList lines = detailHeaderLines(QDate(2026, 12, 15)).mid(0, DetailHeaderSize);
        lines << detailDataLine({"10:00:02", "0,0000", "9,9990", "1234,56", "-0,5000", "5,0000",
                                 "0", "0", "0", "0", "0", "0"})
              << detailSeparatorLine()
              << detailDataLine({"10:00:01", "1.2500", "-2.5000", "3.0000", "4.0000", "5.0000", "1",
                                 "0", "0", "0", "0", "1"})
              << "a damaged line" << detailSeparatorLine();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(encodeCp1251(lines.join("\r\n") + "\r\n"));
        f.close();

        const ProgramRun run = runProgramWithoutDisplay({"--csv", path});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("time,ch1,ch2,ch3,ch4,ch5,out1,out2,out3,out4,out5,out6\n"
                                     "2026-12-15T10:00:01,1.25,-2.5,3,4,5,1,0,0,0,0,1\n"
                                     "2026-12-15T10:00:02,0,9.999,1234.56,-0.5,5,0,0,0,0,0,0\n"));
    }

    void aFileThatCannotBeRead()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("Детализация_01.02.26.txt");
        const ProgramRun run = runProgramWithoutDisplay({"--csv", path});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.contains("Детализация_01.02.26.txt") &&
                     err.contains("Не удалось открыть файл"),
                 qPrintable(err));
    }

    void noFileNamed()
    {
        const ProgramRun run = runProgramWithoutDisplay({"--csv"});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("--csv"), run.err.constData());
    }
};

ORTAVIX_TEST(CsvCommandTest)
#include "csv_command_test.moc"
