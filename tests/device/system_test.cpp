/*
 * Runs the program against a simulated box in a process of its own, reached through a device path.
 * A test starts the box, opens its path through the port window and presses Start; after that it
 * compares the live values on the program's side with the bytes the box received. Digits 1 to 5 on
 * the wire ask for an input, and letters a to f set the six outputs, a capital for on and a small
 * letter for off. Answers arrive through the event loop, so results are awaited with the QTRY
 * macros rather than checked at once.
 */
#include "app/main_window.h"
#include "core/live_values.h"
#include "device/polling_link.h"
#include "device/port_window.h"
#include "supervision/outputs_window.h"
#include "support/boxsim_process.h"
#include "support/port_steps.h"
#include "support/stalled_box.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// One code for each input, and no two alike, so that a code landing in the wrong input is noticed.
// The values must stay in step with the expected array.
const QStringList fixedCodes = {"--input", "1=fixed:100", "--input", "2=fixed:1023",
                                "--input", "3=fixed:0",   "--input", "4=fixed:666",
                                "--input", "5=fixed:515"};
// Input k is at index k - 1: input 4 expects expected[3], which is 666.
const int expected[] = {100, 1023, 0, 666, 515};

// Inputs count from 1 in live().codes. The check is repeated by the waiting macros, so it only
// reads.
bool allCodesArrived(TestProgram &t)
{
    for (int k = 1; k <= 5; ++k)
        if (t.live().codes[k] != expected[k - 1])
            return false;
    return true;
}
} // namespace

class DeviceSystemTest : public QObject
{
    Q_OBJECT
private slots:
    void pollsEveryInputAndExitSwitchesOff_data()
    {
        // The extra words go to the box's command line alone. Each check of the test must hold for
        // both rows, so the way a reply is cut up may not show in the codes.
        QTest::addColumn<QStringList>("extra");
        // clang-format off
        QTest::newRow("whole replies") << QStringList();
        QTest::newRow("split replies") << QStringList({"--split-gap-ms", "3"});
        // clang-format on
    }
    void pollsEveryInputAndExitSwitchesOff()
    {
        QFETCH(QStringList, extra);
        // Declared before the TestProgram and so destroyed after it: the program never outlives
        // its box here.
        BoxSimProcess box(fixedCodes + extra);
        const QString path = box.start();
        // An empty path means the box did not start, and failure() says why.
        QVERIFY2(!path.isEmpty(), qPrintable(box.failure()));

        TestProgram t(realPortOptions());
        openPortAsUser(t, path);
        QVERIFY2(t.serial().isOpen(), qPrintable(t.errors->shownText()));
        QCOMPARE(t.portWindow().scanPortsButton->text(), QString("Выключить порт"));

        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton); // Старт
        QTRY_VERIFY_WITH_TIMEOUT(allCodesArrived(t), 10000);
        // Several rounds later every code is still in its own input.
        QTRY_VERIFY_WITH_TIMEOUT(box.received().count('1') >= 5, 10000);
        // Five requests for input 1 mean that polling has gone round several times, so a code that
        // slips into a neighbouring input after the first round would show here.
        QVERIFY(allCodesArrived(t));
        QCOMPARE(t.portWindow().linkStatusEdit->text(), QString("Идёт обмен"));

        QTest::mouseClick(t.mainWindow().stopButton, Qt::LeftButton); // Стоп
        QVERIFY(t.engine().link().isStopped());

        // The spy has to exist before the click, or the signal would be missed.
        QSignalSpy closed(&t.mainWindow(), &MainWindow::closed);
        QTest::mouseClick(t.mainWindow().exitButton, Qt::LeftButton); // Выход
        QCOMPARE(closed.count(), 1);
        QVERIFY(!t.serial().isOpen());
        // The port is already closed, but the last letters may still be on their way to the other
        // process. They must arrive although closing followed the writes.
        QTRY_VERIFY(box.received().endsWith("abcdef"));
        const QByteArray wire = box.received();
        // Before Exit's letters: requests, and the supervision tick's whole
        // sets of output letters (all off) whenever a half second passed.
        QByteArray requests = wire.left(wire.size() - 6);
        // Taking out whole sets leaves the requests: "12abcdef345abcdef" loses its last six
        // characters, then the inner set, and gives "12345". A partial set such as "abc" would
        // survive and fail the loop below.
        requests.replace("abcdef", "");
        for (char c : requests)
            QVERIFY2(c >= '1' && c <= '5', "only requests and whole sets of letters before Exit");
        // One digit for each output, all off.
        QCOMPARE(box.outputs(), QString("000000"));
        QVERIFY(t.errors->tally().entries().isEmpty());
    }

    // A slow box (its five answers take 2 s, four supervision ticks), then
    // another one plugged in at 0 V: no relay is switched from the
    // placeholder 0 V nor from the first box's 9.8 V.
    void firstLettersWaitForEveryInput()
    {
        constexpr int LatencyMs = 400;
        const QString slow = QString::number(LatencyMs);
        BoxSimProcess first({"--input", "1=fixed:1000", "--latency-ms", slow});
        QVERIFY2(!first.start().isEmpty(), qPrintable(first.failure()));
        TestProgram t(realPortOptions());
        OutputsWindow &outputs = *t.program().windows.outputsWindow;
        outputs.channelList(1)->setCurrentIndex(1); // output 1 on channel 1
        // On at 5 V and off at 4 V: the first box's code 1000 is 1000 / 1024 * 10 = 9.77 V and
        // switches output 1 on, the second box's 0 V switches it off.
        outputs.onVoltageEdit(1)->setText("5");
        outputs.offVoltageEdit(1)->setText("4");
        openPortAsUser(t, first.devicePath());
        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(first.received().contains("Abcdef"), 10000);
        // The text describes a letter that came before all inputs were answered; empty means there
        // was none.
        QString early = first.letterBeforeEveryAnswer(LatencyMs);
        QVERIFY2(early.isEmpty(), qPrintable(early));
        // A small 'a' could only come from judging output 1 by the placeholder 0 V.
        QVERIFY(!first.received().contains('a'));

        BoxSimProcess second({"--input", "1=fixed:0", "--latency-ms", slow});
        QVERIFY2(!second.start().isEmpty(), qPrintable(second.failure()));
        first.kill();
        // The program has to notice the loss and close the port before the next open. It is the
        // same TestProgram, so the first box's readings are what must not be reused.
        QTRY_VERIFY_WITH_TIMEOUT(!t.serial().isOpen(), 10000);
        openPortAsUser(t, second.devicePath());
        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(second.received().contains("abcdef"), 10000);
        early = second.letterBeforeEveryAnswer(LatencyMs);
        QVERIFY2(early.isEmpty(), qPrintable(early));
        // A capital 'A' here would come from the first box's code, as this box gives 0 V.
        QVERIFY(!second.received().contains('A'));
    }

    // A box that freezes and then answers every request it queued meanwhile:
    // no input ever holds another's code, and every letter on the wire is
    // what the rules give from the box's own codes (a shifted code would
    // switch output 1 or 6 on).
    void stalledBoxKeepsEveryInputItsOwn_data()
    {
        QTest::addColumn<StalledBox>("row");
        for (const StalledBox &row :
             {StalledBox{0, 1000, false}, StalledBox{50, 3000, true}, StalledBox{200, 3000, true}})
            QTest::newRow(qPrintable(row.name())) << row;
    }
    // Watches both ends: the handler below looks at the codes on each change, and freezeWire()
    // judges the letters among the bytes that the box received.
    void stalledBoxKeepsEveryInputItsOwn()
    {
        QFETCH(StalledBox, row);
        BoxSimProcess box(row.options());
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        TestProgram t(realPortOptions());
        OutputsWindow &outputs = *t.program().windows.outputsWindow;
        outputs.channelList(1)->setCurrentIndex(1);
        outputs.onVoltageEdit(1)->setText("5");
        outputs.offVoltageEdit(1)->setText("4");
        outputs.channelList(6)->setCurrentIndex(4);
        outputs.channelList(7)->setCurrentIndex(5);
        outputs.onVoltageEdit(6)->setText("2");
        outputs.offVoltageEdit(6)->setText("1");
        QString wrong;
        LiveValues &live = t.live();
        // Checking on each change catches a wrong code that lasts for one tick, which the
        // comparison at the end would miss. 0 is let through as the value before the first answer,
        // and just the first mismatch is kept for the message.
        QObject::connect(&live, &LiveValues::changed, &live, [&] {
            for (int k = 1; k <= 5; ++k)
                if (live.codes[k] != 0 && live.codes[k] != StalledBox::Codes[k - 1] &&
                    wrong.isEmpty())
                    wrong = QString("input %1 held %2").arg(k).arg(live.codes[k]);
        });
        openPortAsUser(t, box.devicePath());
        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton);
        // The bytes are examined anew on each try, since they keep growing. Fifteen requests make
        // three rounds of five inputs after the freeze. The limit grows with the freeze: 3000 ms
        // gives 63 s.
        QTRY_VERIFY_WITH_TIMEOUT(freezeWire(box, row).requestsAfter >= 15 &&
                                     freezeWire(box, row).letterSetsAfter >= 1,
                                 row.freezeMs + 60000);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const FreezeWire wire = freezeWire(box, row);
        QVERIFY2(wire.wrongLetters.isEmpty(), qPrintable(wire.wrongLetters));
        // Overdue replies are demanded only for freezes longer than a second; a freeze of exactly
        // 1000 ms may pass without one.
        if (row.freezeMs > 1000)
            QVERIFY(t.engine().link().overdueReplies() > 0);
        // Fresh voltages are awaited first, because the comparison below no longer accepts 0 as a
        // placeholder.
        QTRY_VERIFY(live.voltagesFresh());
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(live.codes[k], StalledBox::Codes[k - 1]);
    }

    // The port window shows the port closed at once, and the next box opens
    // with one press of "Включить порт".
    void vanishingBoxClosesThePortWithOneReport()
    {
        BoxSimProcess box(fixedCodes);
        const QString path = box.start();
        QVERIFY2(!path.isEmpty(), qPrintable(box.failure()));
        TestProgram t(realPortOptions());
        openPortAsUser(t, path);
        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(allCodesArrived(t), 10000);

        box.kill();
        QTRY_VERIFY_WITH_TIMEOUT(!t.serial().isOpen(), 10000);
        // The report may come a little after the port is seen closed, hence the wait.
        QTRY_COMPARE(t.errors->tally().count("Ошибка чтения из порта"), 1);
        // The program goes on: the ticks run and commands still work.
        QSignalSpy tick(t.engine().supervisionTimer(), &QTimer::timeout);
        // Waits for one supervision tick with the port closed; the count after it shows that the
        // tick added no second report.
        QVERIFY(tick.wait());
        QCOMPARE(t.errors->tally().entries().size(), 1);
        QTest::mouseClick(t.portWindow().adcTestButton, Qt::LeftButton);
        QVERIFY(t.mainWindow().isEnabled());

        PortWindow &port = t.portWindow();
        QCOMPARE(port.scanPortsButton->text(), QString("Опрос портов"));
        QVERIFY(port.openPortButton->isEnabled());
        QVERIFY(!port.adcTestButton->isEnabled());
        QCOMPARE(port.linkStatusEdit->text(), QString("Нет связи"));

        BoxSimProcess next(fixedCodes);
        const QString nextPath = next.start();
        QVERIFY2(!nextPath.isEmpty(), qPrintable(next.failure()));
        // Typed straight into the box, with no new listing, as the open button is already enabled.
        port.portComboBox->setEditText(nextPath);
        QTest::mouseClick(port.openPortButton, Qt::LeftButton);
        QVERIFY2(t.serial().isOpen(), qPrintable(t.errors->shownText()));
        QCOMPARE(port.scanPortsButton->text(), QString("Выключить порт"));
        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton); // Старт
        // A second '5' means that polling got as far as the last input twice.
        QTRY_VERIFY_WITH_TIMEOUT(next.received().count('5') >= 2, 10000);
        QCOMPARE(port.linkStatusEdit->text(), QString("Идёт обмен"));
        // Still the one report from the lost box: opening the next one added none.
        QCOMPARE(t.errors->tally().entries().size(), 1);
    }

    // The same outcome as the fake's failed open, here from a path that does not exist.
    void missingPortIsReported()
    {
        TestProgram t(realPortOptions());
        openPortAsUser(t, "/dev/ortavix-no-such-port");
        QCOMPARE(t.errors->tally().count("Попытка открыть несуществующий COM-порт"), 1);
        QVERIFY(!t.serial().isOpen());
        QCOMPARE(t.portWindow().scanPortsButton->text(), QString("Опрос портов"));
        QVERIFY(t.portWindow().openPortButton->isEnabled());
        QVERIFY(!t.portWindow().adcTestButton->isEnabled());
    }
};

ORTAVIX_TEST(DeviceSystemTest)
#include "system_test.moc"
