// `ortavix --csv DAYFILE`, run as a script runs it: no display, the CSV on
// standard output, faults on standard error and in the exit status.

#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "support/program_run.h"
#include "support/special_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The lines as the log writes them: code page 1251, CR LF.
bool writeDayFile(const QString &path, const QStringList &lines)
{
    // join puts CR LF between lines only, so the last line gets its own. The file closes when f
    // goes out of scope, which flushes the bytes before the program is run on them. A failed open
    // or write returns false.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(encodeCp1251(lines.join("\r\n") + "\r\n")) >= 0;
}

} // namespace

// The tests start the program as a separate run and look only at what a script sees: exit status,
// standard output and standard error. The statuses told apart are 0 for success, 1 for a file that
// is refused and 2 for wrong arguments.
class CsvCommandTest : public QObject
{
    Q_OBJECT
private slots:
    // The day file holds its newest row first, while the CSV must run from the oldest. Values come
    // in with a decimal comma or a point and go out with a point and no trailing zeros: "9,9990"
    // becomes 9.999 and "3.0000" becomes 3.
    void writesTheDayAsCsv()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(detailFileName(QDate(2026, 12, 15)));
        QStringList lines = detailHeaderLines(QDate(2026, 12, 15)).mid(0, DetailHeaderSize);
        // A row is the time, five channel values and six output states, twelve fields in the order
        // of the CSV columns.
        lines << detailDataLine({"10:00:02", "-0,0001", "9,9990", "1234,56", "-0,5000", "5,0000",
                                 "0", "0", "0", "0", "0", "0"})
              << detailSeparatorLine()
              << detailDataLine({"10:00:01", "1.2500", "-2.5000", "3.0000", "4.0000", "5.0000", "1",
                                 "0", "0", "0", "0", "1"})
              << "a damaged line" << detailSeparatorLine();
        QVERIFY(writeDayFile(path, lines));

        const ProgramRun run = runProgramWithoutDisplay({"--csv", path});
        QCOMPARE(run.status, 0);
        // Compared as bytes, so the line ends must be a bare LF, unlike the CR LF of the day file.
        QCOMPARE(run.out,
                 QByteArray("time,ch1,ch2,ch3,ch4,ch5,out1,out2,out3,out4,out5,out6\n"
                            "2026-12-15T10:00:01,1.25,-2.5,3,4,5,1,0,0,0,0,1\n"
                            "2026-12-15T10:00:02,-0.0001,9.999,1234.56,-0.5,5,0,0,0,0,0,0\n"));
        // The skipped line is counted, naming the file.
        QCOMPARE(QString::fromUtf8(run.err),
                 "ortavix: " + QFileInfo(path).absoluteFilePath() +
                     ": пропущено строк, которые не удалось разобрать: 1\n");
    }

    // A file renamed to another day: the rows carry the header's day, and
    // standard error says once that the name says otherwise.
    void takesTheHeadersDay()
    {
        // The file name says the 15th and the header the 13th, so the date in the CSV shows which
        // of them was used.
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(detailFileName(QDate(2026, 12, 15)));
        QStringList lines = detailHeaderLines(QDate(2026, 12, 13)).mid(0, DetailHeaderSize);
        for (const char *time : {"10:00:01", "10:00:00"})
            lines << detailDataLine({time, "1,0000", "2,0000", "3,0000", "4,0000", "5,0000", "0",
                                     "0", "0", "0", "0", "0"});
        QVERIFY(writeDayFile(path, lines));

        const ProgramRun run = runProgramWithoutDisplay({"--csv", path});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("time,ch1,ch2,ch3,ch4,ch5,out1,out2,out3,out4,out5,out6\n"
                                     "2026-12-13T10:00:00,1,2,3,4,5,0,0,0,0,0,0\n"
                                     "2026-12-13T10:00:01,1,2,3,4,5,0,0,0,0,0,0\n"));
        // The whole of standard error is compared: with two data rows, a notice given per row
        // would fail here. The status above stays 0, as a disagreeing name is no failure.
        QCOMPARE(QString::fromUtf8(run.err),
                 "ortavix: " + QFileInfo(path).absoluteFilePath() +
                     ": день взят из заголовка: 13.12.2026, в имени файла 15.12.2026\n");
    }

    // A script learns from the status and a Russian message naming the
    // file by its full path; nothing goes to standard output.
    void refusesWhatIsNotADayFile_data()
    {
        // kind names the row's case and also picks what the test puts at the path; why is a part
        // of the message to look for.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "missing"
                                 << "Не удалось открыть файл";
        // Opening a FIFO for reading normally blocks until a writer opens it, and this test has no
        // writer, so a plain open would hang the run.
        QTest::newRow("a FIFO, never waited on") << "fifo"
                                                 << "Это именованный канал, а не файл";
        QTest::newRow("random bytes") << "random"
                                      << "не файл детализации";
    }
    void refusesWhatIsNotADayFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // The three cases share one well-formed day file name, so what stands at the path is all
        // that differs.
        const QString path = QDir(dir.path()).filePath("Детализация_01.02.26.txt");
        // For "missing" neither branch runs, and nothing exists at the path.
        if (kind == "fifo") {
            QVERIFY(makeSpecialName(kind, path, {}));
        } else if (kind == "random") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The noise comes from a fixed start of 7, so a failure can be repeated with the same
            // bytes. The unsigned arithmetic wraps at 32 bits, and the top byte is kept: the first
            // x is 7 * 1664525 + 1013904223 = 1025555898, which gives the byte 61.
            QByteArray noise(100000, '\0');
            quint32 x = 7;
            for (char &c : noise)
                c = char((x = x * 1664525u + 1013904223u) >> 24);
            f.write(noise);
        }
        // Named as a script in that folder would name it.
        const ProgramRun run = runProgramWithoutDisplay(
            {"--csv", QDir(dir.path()).relativeFilePath(path).prepend(dir.path() + "/./")});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        const QString err = QString::fromUtf8(run.err);
        // The program was given the path with "/./" in it, while the text looked for has none, so
        // the message must carry the tidied full path and not echo the argument.
        QVERIFY2(err.contains(QFileInfo(path).absoluteFilePath()) && err.contains(why),
                 qPrintable(err));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("--help") << QStringList{"--help"} << 0;
        QTest::newRow("-h") << QStringList{"-h"} << 0;
        // Help must be found behind other options and their values, not just as the first
        // argument.
        QTest::newRow("--help after the window's options")
            << QStringList{"--log-every", "5", "--help"} << 0;
        QTest::newRow("--csv without a file") << QStringList{"--csv"} << 2;
    }
    // Without a display: usage never needs a window.
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const ProgramRun run = runProgramWithoutDisplay(arguments);
        QCOMPARE(run.status, status);
        // Usage that was asked for goes to standard output, and usage shown for a wrong call goes
        // to standard error. The last check of this test wants the other stream empty.
        const QString text = QString::fromUtf8(status == 0 ? run.out : run.err);
        QVERIFY2(text.contains("Использование:") && text.contains("ortavix --csv ФАЙЛ"),
                 qPrintable(text));
        QCOMPARE((status == 0 ? run.err : run.out), QByteArray());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
ORTAVIX_TEST(CsvCommandTest)
#include "csv_command_test.moc"
