// "История показаний" in the running program: opened from the menu at
// today's file, read at a cursor, saved as CSV the way `ortavix --csv`
// writes it, following the log while it writes.

#include "app/main_window.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"
#include "history/history_chart.h"
#include "history/history_window.h"
#include "support/program_run.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {

const QDate Today(2026, 12, 15); // TestProgram's clock

QStringList dataLine(const QString &time, const QStringList &volts, const QString &outputs)
{
    QStringList fields{time};
    fields << volts << outputs.split(QLatin1Char(' '));
    return fields;
}

// Today's file, newest line first: two runs and a damaged line.
QStringList todaysLines()
{
    QStringList lines = detailHeaderLines(Today).mid(0, DetailHeaderSize);
    lines << detailDataLine(dataLine("10:00:03", {"0,5000", "1,0000", "1,5000", "2,0000", "2,5000"},
                                     "0 0 0 0 0 0"))
          << detailSeparatorLine()
          << detailDataLine(dataLine(
                 "10:00:02", {"1,2500", "-2,5000", "3,0000", "4,0000", "9,9990"}, "1 0 0 0 0 1"))
          << "damaged | line"
          << detailDataLine(dataLine("10:00:01", {"0,1000", "0,2000", "0,3000", "0,4000", "0,5000"},
                                     "0 1 0 0 0 0"))
          << detailSeparatorLine();
    return lines;
}

void writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(encodeCrLfLines(lines));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// The history window as the menu opens it, with scripted file dialogs that
// answer `chosen`.
struct OpenHistory {
    TestProgram &program;
    QString chosen;
    HistoryWindow *window = nullptr;

    explicit OpenHistory(TestProgram &t) : program(t)
    {
        t.mainWindow().historyAction->trigger();
        window = t.commands().history();
        if (!window)
            return;
        window->setPickers([this](QWidget *, const QString &) { return chosen; },
                           [this](QWidget *, const QString &, const QString &, const QString &) {
                               return chosen;
                           });
    }
    void trigger(const char *actionName)
    {
        window->findChild<QAction *>(QLatin1String(actionName))->trigger();
    }
};

} // namespace

class HistoryWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void opensAtTodayAndReadsAtTheCursor()
    {
        TestProgram t;
        const QString path = QDir(t.dir()).filePath(detailFileName(Today));
        writeLines(path, todaysLines());
        OpenHistory h(t);
        QVERIFY(h.window);
        QVERIFY(h.window->isVisible());
        QCOMPARE(h.window->windowTitle(), QStringLiteral("История показаний"));
        QCOMPARE(QFileInfo(h.window->shownFile()).absoluteFilePath(),
                 QFileInfo(path).absoluteFilePath());
        QCOMPARE(h.window->statusText(),
                 detailFileName(Today) + QStringLiteral(": прочитано строк 3, пропущено 1"));
        QCOMPARE(h.window->chart()->span(), TimeSpan::wholeDay());

        // Zoomed to the three seconds, the cursor at 10:00:02 reads that line.
        h.window->chart()->setSpan({36000, 36010});
        h.window->chart()->setCursorAt(36002.2);
        const QChar point = QLocale().decimalPoint().front();
        QString expected = QStringLiteral("10:00:02   1: 1.2500   2: -2.5000   3: 3.0000   "
                                          "4: 4.0000   5: 9.9990   выходы: 1 0 0 0 0 1");
        QCOMPARE(h.window->readoutText(), expected.replace(QLatin1Char('.'), point));

        // Shown again from the menu, it stays the one window.
        t.mainWindow().historyAction->trigger();
        QCOMPARE(t.commands().history(), h.window);
    }

    void savedCsvIsTheCommandLinesForTheSpanShown()
    {
        TestProgram t;
        const QString path = QDir(t.dir()).filePath(detailFileName(Today));
        writeLines(path, todaysLines());
        OpenHistory h(t);
        const ProgramRun csv = runProgramWithoutDisplay({"--csv", path});
        QCOMPARE(csv.status, 0);
        const QByteArray whole = csv.out;
        QVERIFY2(whole.startsWith("time,"), whole.constData());

        h.chosen = QDir(t.dir()).filePath("day.csv");
        h.trigger("historySaveCsvAction");
        QCOMPARE(readAll(h.chosen), whole);

        // Only 10:00:02 and 10:00:03 inside the span.
        h.window->chart()->setSpan({36001.5, 36011.5});
        h.chosen = QDir(t.dir()).filePath("range.csv");
        h.trigger("historySaveCsvAction");
        QList<QByteArray> rows = whole.split('\n');
        QByteArray expected = rows[0] + '\n';
        for (const QByteArray &row : rows)
            if (row.contains("T10:00:02") || row.contains("T10:00:03"))
                expected += row + '\n';
        QCOMPARE(readAll(h.chosen), expected);
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void savesThePictureAndReportsAFileItCannotWrite()
    {
        TestProgram t;
        writeLines(QDir(t.dir()).filePath(detailFileName(Today)), todaysLines());
        OpenHistory h(t);
        h.chosen = QDir(t.dir()).filePath("day.png");
        h.trigger("historySavePictureAction");
        const QImage saved(h.chosen);
        QCOMPARE(saved.size(), h.window->chart()->size());
        QCOMPARE(saved.pixelColor(0, 0), h.window->chart()->picture().pixelColor(0, 0));

        h.chosen = QDir(t.dir()).filePath("no such folder/day.csv");
        h.trigger("historySaveCsvAction");
        QCOMPARE(t.errors->tally().entries().size(), 1);
        QVERIFY(t.errors->tally().entries()[0].text.startsWith(
            QStringLiteral("Не удалось записать файл day.csv: ")));
    }

    void opensAnotherDayAndSaysWhyAFileWouldNotOpen()
    {
        TestProgram t;
        OpenHistory h(t); // no file for today yet
        QVERIFY(h.window->statusText().startsWith(QStringLiteral("Не удалось открыть файл")));
        QVERIFY(h.window->record().points.empty());

        const QDate yesterday = Today.addDays(-1);
        QStringList lines = detailHeaderLines(yesterday).mid(0, DetailHeaderSize);
        lines << detailDataLine(dataLine("23:59:59", {"1", "2", "3", "4", "5"}, "0 0 0 0 0 0"));
        h.chosen = QDir(t.dir()).filePath(detailFileName(yesterday));
        writeLines(h.chosen, lines);
        h.trigger("historyOpenAction");
        QCOMPARE(h.window->shownFile(), h.chosen);
        QCOMPARE(h.window->record().date, yesterday);
        QCOMPARE(h.window->statusText(),
                 detailFileName(yesterday) + QStringLiteral(": прочитано строк 1, пропущено 0"));
    }

    void followsTodaysFileKeepingTheSpan()
    {
        TestProgram t;
        const QString path = QDir(t.dir()).filePath(detailFileName(Today));
        QStringList lines = todaysLines();
        writeLines(path, lines);
        OpenHistory h(t);
        const TimeSpan zoomed{35990, 36030};
        h.window->chart()->setSpan(zoomed);

        lines.insert(DetailHeaderSize, detailDataLine(dataLine(
                                           "10:00:04", {"7", "7", "7", "7", "7"}, "1 1 1 1 1 1")));
        writeLines(path, lines);
        QTRY_COMPARE_WITH_TIMEOUT(h.window->record().points.size(), size_t(4), 5000);
        QCOMPARE(h.window->record().points.back().time, QTime(10, 0, 4));
        QCOMPARE(h.window->chart()->span(), zoomed);
        QCOMPARE(h.window->statusText(),
                 detailFileName(Today) + QStringLiteral(": прочитано строк 4, пропущено 1"));

        // The newest seconds reach the journal before the file.
        writeLines(
            journalPathOf(path),
            {detailDataLine(dataLine("10:00:05", {"8", "8", "8", "8", "8"}, "0 0 0 0 0 0"))});
        QTRY_COMPARE_WITH_TIMEOUT(h.window->record().points.size(), size_t(5), 5000);
        QCOMPARE(h.window->record().points.back().time, QTime(10, 0, 5));
        QCOMPARE(h.window->chart()->span(), zoomed);
    }
};

ORTAVIX_TEST(HistoryWindowTest)
#include "history_window_test.moc"
