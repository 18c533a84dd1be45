/*
 * Follows an exception from an event handler to the error window: the guard around the handler
 * catches it, the tally counts its text, and the window shows each distinct text once with its
 * number of repeats. The tally is tested alone first, then through button clicks, a failing timer,
 * a standard exception and a dismissal. Each test makes its own report, so counts start from zero.
 */
#include "core/app_error.h"
#include "support/test_registry.h"
#include "widgets/error_report_window.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class ErrorReportTest : public QObject
{
    Q_OBJECT
private slots:
    // Adding returns true just for the first arrival of a text, even when another text came in
    // between; the count of a text that was not added is 0.
    void tallyCountsRepeats()
    {
        ErrorTally t;
        QVERIFY(t.add("a"));
        QVERIFY(!t.add("a"));
        QVERIFY(t.add("b"));
        QVERIFY(!t.add("a"));
        QCOMPARE(t.entries().size(), 2);
        QCOMPARE(t.count("a"), 3);
        QCOMPARE(t.count("b"), 1);
        QCOMPARE(t.count("c"), 0);
    }

    // A handler that raises ends there; the error is shown once per text and
    // the program goes on handling clicks.
    void handlerErrorsReachTheReportOnce()
    {
        ErrorReportWindow report;
        QPushButton button;
        int finished = 0;
        // Captured by reference, so the test chooses between clicks what the handler throws; an
        // empty text lets it finish.
        QString message = "'x' is not a valid integer value";
        QObject::connect(&button, &QPushButton::clicked, &button, guarded(report, [&] {
            if (!message.isEmpty())
                throw AppError(message);
            ++finished;
        }));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(report.tally().entries().size(), 1);
        QCOMPARE(report.tally().count(message), 3);
        QVERIFY(report.isVisible());
        QCOMPARE(report.shownText(), QString("'x' is not a valid integer value (×3)"));

        message = "Ошибка записи в порт";
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(report.tally().entries().size(), 2);
        // Entries keep the order of their first arrival, one per line, and a text seen once
        // carries no count.
        QCOMPARE(report.shownText(),
                 QString("'x' is not a valid integer value (×3)\nОшибка записи в порт"));

        // The fifth click is the first whose handler gets past the throw, hence one finish.
        message.clear();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(finished, 1);
    }

    // A timer whose handler fails every tick keeps ticking and makes one entry.
    void failingTickGoesOn()
    {
        ErrorReportWindow report;
        QTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, &timer, guarded(report, [&] {
            // Counted before the throw, so the number of ticks equals the number of errors raised.
            ++ticks;
            throw AppError("'1.5' is not a valid integer value");
        }));
        timer.start(1);
        QTRY_VERIFY(ticks >= 20);
        // Stopped before the comparison; the loop may have run past 20 ticks, so the tally is held
        // against the real number.
        timer.stop();
        QCOMPARE(report.tally().entries().size(), 1);
        QCOMPARE(report.tally().count("'1.5' is not a valid integer value"), ticks);
    }

    void otherExceptionsAreReportedToo()
    {
        ErrorReportWindow report;
        runGuarded(report, [] { throw std::runtime_error("disk full"); });
        QCOMPARE(report.tally().count("disk full"), 1);
    }

    // Dismissing clears the list; the next error shows the window again.
    void dismissedErrorsShowAgain()
    {
        ErrorReportWindow report;
        report.report("a");
        auto *ok = report.findChild<QPushButton *>("ErrorOk");
        // Ends the test here if the button is not found, before the click would use a null
        // pointer.
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!report.isVisible());
        QCOMPARE(report.tally().entries().size(), 0);
        report.report("a");
        QVERIFY(report.isVisible());
        // The count began afresh after the dismissal: the text is "a", not "a (×2)".
        QCOMPARE(report.shownText(), QString("a"));
    }
};

ORTAVIX_TEST(ErrorReportTest)
#include "error_report_window_test.moc"
