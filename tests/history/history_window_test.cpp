// "История показаний" in the running program: opened from the menu at
// today's file, read at a cursor, saved as CSV the way `ortavix --csv`
// writes it, following the log while it writes.

#include "app/main_window.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"
#include "history/history_chart.h"
#include "history/history_picture.h"
#include "history/history_window.h"
#include "support/program_run.h"
#include "support/special_files.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

const QDate Today(2026, 12, 15); // TestProgram's clock

// Gives the twelve fields of one log line: the time, five voltages as the log writes them, with a
// decimal comma, and six output states split at the spaces. `outputs` must have single spaces
// between the states, since a double one would add an empty field.
QStringList dataLine(const QString &time, const QStringList &volts, const QString &outputs)
{
    QStringList fields{time};
    fields << volts << outputs.split(QLatin1Char(' '));
    return fields;
}

// Today's file, newest line first: two runs and a damaged line.
QStringList todaysLines()
{
    // Only the first DetailHeaderSize lines are wanted here, so that the data lines added below
    // start right after the header.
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

// Replaces the whole file, since WriteOnly truncates it. The file is closed on return, so the
// bytes are there for the program to read at the next step. A failed QVERIFY leaves this helper
// alone: the test is marked failed, but its caller runs on.
void writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(encodeCrLfLines(lines));
}

// A file that cannot be opened gives "missing" rather than empty bytes, so that a save that never
// happened cannot be taken for an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// The history window as the menu opens it, with scripted file dialogs that
// answer `chosen`.
struct OpenHistory {
    // Held by reference, so the TestProgram has to be declared before this object and outlive it.
    TestProgram &program;
    // Read when a dialog is asked for, not when the pickers are set, so a test sets it just before
    // each command. Left empty, it stands for a cancelled dialog.
    QString chosen;
    HistoryWindow *window = nullptr;

    QStringList opened;   // the folders the open dialog started in
    QStringList proposed; // the names the save dialog proposed

    // Goes through the menu action and then asks the commands for the window that came of it. With
    // scriptedPickers false the program's own file dialogs stay in place, which the test of the
    // open dialog needs.
    explicit OpenHistory(TestProgram &t, bool scriptedPickers = true) : program(t)
    {
        t.mainWindow().historyAction->trigger();
        window = t.commands().history();
        if (!window)
            return;
        // The pickers capture `this`, so the object must stay where it was built while the window
        // may still ask for a file. Each one notes what it was offered before it answers, so a
        // cancelled dialog is counted too.
        if (scriptedPickers)
            window->setPickers(
                [this](QWidget *, const QString &directory) {
                    opened << directory;
                    return chosen;
                },
                [this](QWidget *, const QString &, const QString &name, const QString &) {
                    proposed << name;
                    return chosen;
                });
    }
    // The file is read on a thread of its own; waits until it is shown.
    bool waitRead() const
    {
        // qWaitFor keeps the event loop turning, which lets the finished reading reach the window.
        // After ten seconds it gives false, hence the QVERIFY around each call.
        return QTest::qWaitFor([this] { return !window->isReading(); }, 10000);
    }
    // Runs the action by its object name without going through a button, so neither focus nor the
    // toolbar's layout matters.
    void trigger(const char *actionName)
    {
        window->findChild<QAction *>(QLatin1String(actionName))->trigger();
    }
    // A click on the action's button in the toolbar, as a user makes it.
    void click(const char *actionName)
    {
        QWidget *button = window->findChild<QToolBar *>()->widgetForAction(
            window->findChild<QAction *>(QLatin1String(actionName)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString notice() const
    {
        // A hidden label may still hold an old text, so visibility decides. An empty result means
        // that no notice is on show.
        const QLabel *label = window->findChild<QLabel *>(QStringLiteral("historyNotice"));
        return label->isVisible() ? label->text() : QString();
    }
};

// Bytes that look random but are the same on each run, so a failure can be repeated. The quint32
// product wraps by design, and the top eight bits are taken because the low bits of such a
// generator repeat after a short cycle.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 99;
    for (char &c : bytes)
        c = char((x = x * 1664525u + 1013904223u) >> 24);
    return bytes;
}

} // namespace

// Each test builds its own TestProgram, with its own folder and error tally, writes the log files
// it needs and then opens the window through OpenHistory. The order matters: today's file has to
// be there before the window opens, and waitRead() has to pass before the record, the status line
// or the chart is looked at. Private slots ending in _data supply the rows for the slot of the
// same name.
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
        // Read off the GUI thread: the window is up before the file is in.
        QVERIFY(h.window->isReading());
        QVERIFY(h.window->statusText().startsWith(QStringLiteral("Чтение файла ")));
        QVERIFY(h.waitRead());
        QCOMPARE(h.window->windowTitle(), QStringLiteral("История показаний — 15.12.2026"));
        // Both sides are made absolute, so the check does not depend on how the window spells the
        // path.
        QCOMPARE(QFileInfo(h.window->shownFile()).absoluteFilePath(),
                 QFileInfo(path).absoluteFilePath());
        // The three data lines count as read and "damaged | line" as skipped. The two separators
        // count as neither.
        QCOMPARE(h.window->statusText(),
                 detailFileName(Today) + QStringLiteral(": прочитано строк 3, пропущено 1"));
        QCOMPARE(h.window->chart()->span(), TimeSpan::wholeDay());

        // Zoomed to the three seconds, the cursor at 10:00:02 reads that line.
        h.window->chart()->setSpan({36000, 36010});
        // Spans and cursor are seconds since midnight, so 36000 is 10:00:00. The cursor is 0.2 s
        // past the line at 36002 and 0.8 s before the one at 36003, so the nearer 10:00:02 is
        // read.
        h.window->chart()->setCursorAt(36002.2);
        // The read-out uses the decimal point of the default locale. The expected text is typed
        // with dots and they are replaced below; it has no dots besides the decimal ones.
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
        QVERIFY(h.waitRead());
        // The command line's output for the same file serves as the expected text, so the window
        // and the command are compared with each other and not with a copy that would have to be
        // kept up to date here.
        const ProgramRun csv = runProgramWithoutDisplay({"--csv", path});
        QCOMPARE(csv.status, 0);
        const QByteArray whole = csv.out;
        QVERIFY2(whole.startsWith("time,"), whole.constData());

        h.chosen = QDir(t.dir()).filePath("day.csv");
        // The chart still shows the whole day, so the saved file must match the full output byte
        // for byte.
        h.trigger("historySaveCsvAction");
        QCOMPARE(readAll(h.chosen), whole);

        // Only 10:00:02 and 10:00:03 inside the span.
        h.window->chart()->setSpan({36001.5, 36011.5});
        h.chosen = QDir(t.dir()).filePath("range.csv");
        h.trigger("historySaveCsvAction");
        // split() takes the line ends away, so each row kept gets its '\n' back. Rows stay in the
        // command's order, which makes the order of the saved lines part of the check.
        QList<QByteArray> rows = whole.split('\n');
        QByteArray expected = rows[0] + '\n';
        for (const QByteArray &row : rows)
            if (row.contains("T10:00:02") || row.contains("T10:00:03"))
                expected += row + '\n';
        QCOMPARE(readAll(h.chosen), expected);

        // A span without lines is said, not saved as a header alone; no
        // dialog is asked for a file that would hold nothing.
        h.window->chart()->setSpan({0, 600});
        h.chosen = QDir(t.dir()).filePath("empty.csv");
        h.click("historySaveCsvAction");
        QCOMPARE(h.window->statusText(),
                 QStringLiteral("На показанном отрезке нет ни одной строки: CSV не сохранён"));
        QVERIFY(!QFile::exists(h.chosen));
        // Two names from the two saves above. A third would mean that the dialog came up before
        // the lines were counted.
        QCOMPARE(h.proposed.size(), 2);
        // An empty span is told in the status line only and does not count as an error of the
        // program.
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void savesThePictureAndReportsAFileItCannotWrite()
    {
        TestProgram t;
        writeLines(QDir(t.dir()).filePath(detailFileName(Today)), todaysLines());
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        // Keyboard focus belongs to the active window, so the focus set on the next line, and
        // checked at the end, needs this first.
        QVERIFY(QTest::qWaitForWindowActive(h.window));
        h.window->chart()->setFocus();
        HistoryStyle style;
        // Pure, distinct colours, so that single pixels can be compared exactly below.
        style.channels = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
        h.window->setStyle(style);
        h.chosen = QDir(t.dir()).filePath("day.png");
        h.trigger("historySavePictureAction");
        // Images of different formats compare as unequal even with the same pixels, and a loaded
        // PNG may come in another format, hence the conversion.
        const QImage saved = QImage(h.chosen).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved, h.window->chart()->picture());
        // With the legend: each channel's colour beside its number.
        const auto entries = legendEntries(HistoryLayout(saved.size()), h.window->chart()->font());
        for (int k = 0; k < ChannelCount; ++k)
            QCOMPARE(
                saved.pixelColor(entries[size_t(k)].left() + 3, entries[size_t(k)].center().y()),
                style.channels[size_t(k)]);

        // The folder does not exist, so opening the file for writing fails, while the name itself
        // is a valid one.
        h.chosen = QDir(t.dir()).filePath("no such folder/day.csv");
        h.trigger("historySaveCsvAction");
        QCOMPARE(t.errors->tally().entries().size(), 1);
        QVERIFY(t.errors->tally().entries()[0].text.startsWith(
            QStringLiteral("Не удалось записать файл day.csv: ")));
        // The keyboard stays with the chart, not with the error box.
        QTRY_COMPARE(QApplication::focusWidget(), h.window->chart());
        QVERIFY(h.window->isActiveWindow());
    }

    void noLogTodayOffersToOpenAnotherDay()
    {
        TestProgram t;
        OpenHistory h(t); // no file for today yet
        QVERIFY(h.waitRead());
        // With no file for today the window still opens, empty and titled with today's date. The
        // notice and the status line say the same thing.
        QCOMPARE(h.notice(), QStringLiteral("Сегодня записей нет"));
        QCOMPARE(h.window->statusText(), QStringLiteral("Сегодня записей нет"));
        QCOMPARE(h.window->windowTitle(), QStringLiteral("История показаний — 15.12.2026"));
        QVERIFY(h.window->record().points.empty());

        const QDate yesterday = Today.addDays(-1);
        QStringList lines = detailHeaderLines(yesterday).mid(0, DetailHeaderSize);
        // Voltages without a decimal part, in the last second of the day, must be read as well.
        lines << detailDataLine(dataLine("23:59:59", {"1", "2", "3", "4", "5"}, "0 0 0 0 0 0"));
        // Set before the click, since the scripted dialog answers with it at once.
        h.chosen = QDir(t.dir()).filePath(detailFileName(yesterday));
        writeLines(h.chosen, lines);
        auto *open = h.window->findChild<QPushButton *>(QStringLiteral("historyNoticeOpen"));
        QVERIFY(open && open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        // The dialog starts in the log's folder even though no file has been shown from it yet.
        QCOMPARE(h.opened, QStringList{QFileInfo(h.chosen).absolutePath()});
        QVERIFY(h.waitRead());
        QCOMPARE(h.window->shownFile(), h.chosen);
        QCOMPARE(h.window->record().date, yesterday);
        QCOMPARE(h.notice(), QString());
        QCOMPARE(h.window->windowTitle(), QStringLiteral("История показаний — 14.12.2026"));
        QCOMPARE(h.window->statusText(),
                 detailFileName(yesterday) + QStringLiteral(": прочитано строк 1, пропущено 0"));
    }

    // Opened by mistake: said in the status line, the chart on show stays
    // as it was, and the program goes on (a FIFO would wait for a writer for
    // ever).
    void aFailedOpenKeepsTheChart_data()
    {
        // `why` is the part of the status text that tells the reasons apart. Noise and plain text
        // give the same one, as both open but hold no log.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("random bytes") << "random"
                                      << "не файл детализации";
        QTest::newRow("a text file") << "text"
                                     << "не файл детализации";
        QTest::newRow("a FIFO") << "fifo"
                                << "Это именованный канал, а не файл";
    }
    void aFailedOpenKeepsTheChart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        TestProgram t;
        const QString today = QDir(t.dir()).filePath(detailFileName(Today));
        writeLines(today, todaysLines());
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        // Differs from the whole day, so a failed open that reset the span would be noticed.
        const TimeSpan zoomed{36000, 36010};
        h.window->chart()->setSpan(zoomed);
        const QString title = h.window->windowTitle();
        // The noise and the FIFO carry the name of a day file, so the name alone must not be
        // enough to have them shown.
        h.chosen =
            QDir(t.dir()).filePath(kind == "text" ? "notes.txt" : "Детализация_01.02.26.txt");
        if (kind == "fifo") {
            QVERIFY(makeSpecialName(kind, h.chosen, {}));
        } else {
            QFile f(h.chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The text is encoded in CP1251, as the log is, so it is the content and not the
            // encoding that marks it as no log.
            f.write(kind == "random"
                        ? noise(300000)
                        : encodeCp1251(QStringList(30, "Письмо, а не журнал.").join("\n")));
        }
        h.click("historyOpenAction");
        QVERIFY(h.waitRead());
        const QString status = h.window->statusText();
        // Three parts are asked for: the full path of the file that failed, the reason, and at the
        // end the name of the file still on the chart.
        QVERIFY2(status.contains(QFileInfo(h.chosen).absoluteFilePath()) && status.contains(why) &&
                     status.endsWith(QStringLiteral("(на графике по-прежнему ") +
                                     detailFileName(Today) + ')'),
                 qPrintable(status));
        // The notice is for a window without a chart. Here today's chart is on show, so the fault
        // must stay in the status line.
        QCOMPARE(h.notice(), QString());
        QVERIFY(h.window->chart()->isVisible());
        QCOMPARE(h.window->record().points.size(), size_t(3));
        QCOMPARE(h.window->chart()->span(), zoomed);
        QCOMPARE(QFileInfo(h.window->shownFile()).absoluteFilePath(), today);
        QCOMPARE(h.window->windowTitle(), title);
    }

    // Where the name and the header give different days, the header's
    // day is the chart's, and the status line says so.
    void takesTheHeadersDay()
    {
        TestProgram t;
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        // The header says 12.12.2026, while the name below gives 14.12.2026. Neither is today, so
        // a fallback to the current date would be noticed too.
        const QDate headerDay = Today.addDays(-3);
        QStringList lines = detailHeaderLines(headerDay).mid(0, DetailHeaderSize);
        lines << detailDataLine(dataLine("12:00:00", {"1", "2", "3", "4", "5"}, "0 0 0 0 0 0"));
        h.chosen = QDir(t.dir()).filePath(detailFileName(Today.addDays(-1)));
        writeLines(h.chosen, lines);
        h.click("historyOpenAction");
        QVERIFY(h.waitRead());
        QCOMPARE(h.window->record().date, headerDay);
        QCOMPARE(h.window->windowTitle(), QStringLiteral("История показаний — 12.12.2026"));
        QCOMPARE(h.window->statusText(),
                 detailFileName(Today.addDays(-1)) +
                     QStringLiteral(": прочитано строк 1, пропущено 0; день взят из заголовка: "
                                    "12.12.2026, в имени файла 14.12.2026"));
    }

    // The open dialog as it comes up: day files listed at once, other
    // files not.
    void openDialogListsTheDayFiles()
    {
        TestProgram t;
        writeLines(QDir(t.dir()).filePath(detailFileName(Today)), todaysLines());
        writeLines(QDir(t.dir()).filePath(detailFileName(Today.addDays(-1))), todaysLines());
        writeLines(QDir(t.dir()).filePath("notes.md"), {"notes"});
        // No scripted pickers here: the real dialog has to come up.
        OpenHistory h(t, false);
        QVERIFY(h.waitRead());
        QStringList listed;
        // Queued before the action is triggered, because trigger() returns only once the modal
        // dialog is closed. The dialog's own event loop runs this function, which reads the list
        // and closes the dialog.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // "listView" is the object name Qt gives the list inside its own file dialog.
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // Qt's file model fills in the background, so the rows may come some time after the
            // dialog.
            if (!QTest::qWaitFor(
                    [&] { return view && view->model()->rowCount(view->rootIndex()) > 0; }))
                qWarning("the dialog listed nothing");
            for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                // A file that does not match the filter can be listed but greyed out, so only
                // enabled rows count as offered.
                if (index.flags() & Qt::ItemIsEnabled)
                    listed << index.data().toString();
            }
            // Ends the modal loop; without it the trigger below would not return.
            dialog->reject();
        });
        h.trigger("historyOpenAction");
        // Makes the comparison independent of the order in which the dialog lists the files.
        listed.sort();
        QCOMPARE(listed, (QStringList{"Детализация_12.14.26.txt", "Детализация_12.15.26.txt"}));
    }

    // Without a mouse: Tab reaches the toolbar and the chart, the keys move
    // the cursor and the span, the usual shortcuts run the commands.
    void usableFromTheKeyboard()
    {
        TestProgram t;
        writeLines(QDir(t.dir()).filePath(detailFileName(Today)), todaysLines());
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        QVERIFY(QTest::qWaitForWindowActive(h.window));
        HistoryChart *chart = h.window->chart();
        const auto buttonOf = [&](const char *action) {
            return h.window->findChild<QToolBar *>()->widgetForAction(
                h.window->findChild<QAction *>(QLatin1String(action)));
        };
        QSet<QWidget *> reached;
        for (int i = 0; i < 20; ++i) {
            // The key goes to whichever widget has the focus, or to the window while none has.
            // Widgets are gathered in a set, so the test asks that Tab reaches them and leaves the
            // order open.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : h.window,
                            Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QVERIFY(reached.contains(chart));
        QVERIFY(reached.contains(buttonOf("historyOpenAction")));
        QVERIFY(reached.contains(buttonOf("historySaveCsvAction")));

        chart->setFocus();
        chart->setSpan({36000, 36010});
        const auto readsAt = [&](const char *time) {
            return h.window->readoutText().startsWith(time);
        };
        // Home and End put the cursor on the first and last line, Left and Right move it by one
        // line: 10:00:01, :02, :03 and back to :02.
        QTest::keyClick(chart, Qt::Key_Home);
        QVERIFY(readsAt("10:00:01"));
        QTest::keyClick(chart, Qt::Key_Right);
        QVERIFY(readsAt("10:00:02"));
        QTest::keyClick(chart, Qt::Key_End);
        QVERIFY(readsAt("10:00:03"));
        QTest::keyClick(chart, Qt::Key_Left);
        QVERIFY(readsAt("10:00:02"));
        // With Shift the same key moves the span and not the cursor, here by one second of the ten
        // shown.
        QTest::keyClick(chart, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(chart->span(), (TimeSpan{36001, 36011}));
        // Minus widens the span by a quarter, 10 s to 12.5 s, and Plus undoes it exactly, 12.5 s
        // to 10 s.
        QTest::keyClick(chart, Qt::Key_Minus);
        QCOMPARE(chart->span().length(), 12.5);
        QTest::keyClick(chart, Qt::Key_Plus);
        QCOMPARE(chart->span().length(), 10.0);
        // Keys count channels from one and channelShown() from zero, so the 2 key switches index
        // 1.
        QTest::keyClick(chart, Qt::Key_2);
        QVERIFY(!chart->channelShown(1));
        QTest::keyClick(chart, Qt::Key_2);
        QVERIFY(chart->channelShown(1));

        h.chosen = QDir(t.dir()).filePath("keys.csv");
        QTest::keyClick(chart, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(readAll(h.chosen).startsWith("time,"));
        h.chosen.clear(); // the open dialog cancelled
        QTest::keyClick(chart, Qt::Key_O, Qt::ControlModifier);
        // Nothing is opened, but the noted folder shows that the shortcut did ask for the dialog.
        QCOMPARE(h.opened.size(), 1);
        QTest::keyClick(chart, Qt::Key_Escape);
        QVERIFY(!h.window->isVisible());
        // Closed, it lets the file go.
        QVERIFY(h.window->record().points.empty());
    }

    // A click on a channel in the legend hides it, and the scale follows
    // the channels shown and the span, or the whole file on asking.
    void legendAndScale()
    {
        TestProgram t;
        const QString path = QDir(t.dir()).filePath(detailFileName(Today));
        QStringList lines = detailHeaderLines(Today).mid(0, DetailHeaderSize);
        // One outlier, 1234,56 on the third channel, two hours after the other lines. It comes
        // first because the file runs from newest to oldest, which is also why the loop counts
        // down from 10:00:59 to 10:00:00.
        lines << detailDataLine(
            dataLine("12:00:00", {"1", "2", "1234,56", "4", "5"}, "0 0 0 0 0 0"));
        for (int s = 59; s >= 0; --s)
            lines << detailDataLine(dataLine(QTime(10, 0).addSecs(s).toString("HH:mm:ss"),
                                             {"1", "2", "3", "4", "5"}, "0 0 0 0 0 0"));
        writeLines(path, lines);
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        HistoryStyle style;
        style.channels = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
        h.window->setStyle(style);
        HistoryChart *chart = h.window->chart();
        QCOMPARE(chart->voltRange().high, 1400.0); // the whole day holds the outlier

        // This minute holds the sixty lines from 1 to 5 and not the outlier, so the scale shrinks
        // from 1400 to just 1 to 5.
        chart->setSpan({36000, 36060});
        QCOMPARE(chart->voltRange(), (VoltRange{1, 5}));
        // The action is a switch: on, it keeps the whole file's scale of 0 to 1400 over the zoomed
        // minute. The second trigger turns it off again, so the curves fill the plot for the
        // counts below.
        h.trigger("historyFullScaleAction");
        QCOMPARE(chart->voltRange(), (VoltRange{0, 1400}));
        h.trigger("historyFullScaleAction");

        // Counts only inside the plot, because the legend is drawn in the same colours. QRect's
        // bottom() and right() are the last pixels inside it, hence <= in both loops.
        const auto countOf = [&](const QColor &colour) {
            const QImage picture = chart->picture();
            const QRect plot = HistoryLayout(picture.size()).plot;
            int n = 0;
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                for (int x = plot.left(); x <= plot.right(); ++x)
                    n += picture.pixelColor(x, y) == colour;
            return n;
        };
        // Shows that green is drawn at all; without this the zero after the click would prove
        // nothing.
        QVERIFY(countOf(Qt::green) > 0);
        // Laid out from the widget's size and not the picture's, since the click is given in
        // widget coordinates. Entry 1 is the second channel, drawn in green.
        const QRect entry = legendEntries(HistoryLayout(chart->size()), chart->font())[1];
        QTest::mouseClick(chart, Qt::LeftButton, {}, entry.center());
        QVERIFY(!chart->channelShown(1));
        QCOMPARE(countOf(Qt::green), 0);
        QVERIFY(countOf(Qt::red) > 0);
        QTest::mouseClick(chart, Qt::LeftButton, {}, entry.center());
        QVERIFY(chart->channelShown(1));
    }

    // The window fits the screen's free area, does not grow with its
    // read-out, and proposes to save where the user may write.
    void fitsAndStaysItsSize()
    {
        TestProgram t;
        writeLines(QDir(t.dir()).filePath(detailFileName(Today)), todaysLines());
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        // The free area leaves out panels and docks, and frameGeometry() counts the window's
        // frame, so title bar and borders must fit as well.
        const QRect area = h.window->screen()->availableGeometry();
        QVERIFY2(area.contains(h.window->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                .arg(h.window->frameGeometry().width())
                                .arg(h.window->frameGeometry().height())
                                .arg(h.window->frameGeometry().x())
                                .arg(h.window->frameGeometry().y())));

        // Made narrow first, so that the long read-out set below would have to push the window
        // wider if its text counted towards the minimum width.
        h.window->resize(420, h.window->height());
        // The window system may apply a new size later, so it is waited for.
        QTRY_COMPARE(h.window->width(), 420);
        h.window->chart()->setSpan({36000, 36010});
        h.window->chart()->setCursorAt(36002);
        QVERIFY(h.window->readoutText().startsWith("10:00:02"));
        QTest::qWait(50); // a layout pass, if one were to widen it
        QCOMPARE(h.window->width(), 420);
    }

    void savesWhereTheUserMayWrite()
    {
        TestProgram t;
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        // A folder no one may write in, as a service's state directory.
        h.chosen = QStringLiteral("/proc/") + detailFileName(Today);
        h.trigger("historyOpenAction");
        QVERIFY(h.waitRead());
        // With no chart on show, the fault is said in the window.
        QVERIFY2(h.notice().contains(QStringLiteral("такого файла нет")), qPrintable(h.notice()));
        // Cancels the save dialog. The proposed name is noted all the same, and no picture is
        // written.
        h.chosen.clear();
        h.trigger("historySavePictureAction");
        QCOMPARE(h.proposed.size(), 1);
        const QFileInfo proposed(h.proposed[0]);
        QCOMPARE(proposed.fileName(), QString("Детализация_12.15.26.png"));
        // Creating a file is the test: permission bits alone would not tell whether the folder can
        // really be written. The probe is removed afterwards.
        QFile probe(QDir(proposed.absolutePath()).filePath("probe.tmp"));
        QVERIFY2(probe.open(QIODevice::WriteOnly), qPrintable(proposed.absolutePath()));
        probe.remove();
    }

    // Today's file is followed while the log writes it and its journal,
    // in the log's folder and opened from another one alike.
    void followsTodaysFileKeepingTheSpan_data()
    {
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("the log's own") << false;
        QTest::newRow("opened from another folder") << true;
    }
    void followsTodaysFileKeepingTheSpan()
    {
        QFETCH(bool, elsewhere);
        TestProgram t;
        QTemporaryDir other;
        // In the second case the log's own folder has no file for today, so the window starts
        // empty and the file is opened by hand from the other folder.
        const QString path =
            QDir(elsewhere ? other.path() : t.dir()).filePath(detailFileName(Today));
        QStringList lines = todaysLines();
        writeLines(path, lines);
        OpenHistory h(t);
        QVERIFY(h.waitRead());
        if (elsewhere) {
            h.chosen = path;
            h.click("historyOpenAction");
            QVERIFY(h.waitRead());
            QCOMPARE(QFileInfo(h.window->shownFile()).absoluteFilePath(), path);
        }
        QCOMPARE(h.window->record().points.size(), size_t(3));
        // Neither the whole day nor a span that ends at the last line, so a refresh that reset the
        // zoom or moved along with the new lines would be noticed.
        const TimeSpan zoomed{35990, 36030};
        h.window->chart()->setSpan(zoomed);

        // The newest line belongs right under the header, so it goes in at that index and the
        // older lines move down.
        lines.insert(DetailHeaderSize, detailDataLine(dataLine(
                                           "10:00:04", {"7", "7", "7", "7", "7"}, "1 1 1 1 1 1")));
        writeLines(path, lines);
        QTRY_COMPARE_WITH_TIMEOUT(h.window->record().points.size(), size_t(4), 5000);
        // The record runs from oldest to newest, the reverse of the file, so the new line is at
        // the back.
        QCOMPARE(h.window->record().points.back().time, QTime(10, 0, 4));
        QCOMPARE(h.window->chart()->span(), zoomed);
        // The counts are those of the file as it stands now, 4 and 1, and are not added to the
        // earlier 3 and 1.
        QCOMPARE(h.window->statusText(),
                 detailFileName(Today) + QStringLiteral(": прочитано строк 4, пропущено 1"));

        // The newest seconds reach the journal before the file.
        writeLines(
            journalPathOf(path),
            {detailDataLine(dataLine("10:00:05", {"8", "8", "8", "8", "8"}, "0 0 0 0 0 0"))});
        QTRY_COMPARE_WITH_TIMEOUT(h.window->record().points.size(), size_t(5), 5000);
        QCOMPARE(h.window->record().points.back().time, QTime(10, 0, 5));
        QCOMPARE(h.window->chart()->span(), zoomed);
        QCOMPARE(QFileInfo(h.window->shownFile()).absoluteFilePath(), path);
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc file with its generated code must be included
// below it.
ORTAVIX_TEST(HistoryWindowTest)
#include "history_window_test.moc"
