#include "device/polling_link.h"
#include "device/port_window.h"
#include "supervision_fixture.h"
#include "support/boxsim_process.h"
#include "support/port_steps.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
void tick(TestProgram &t)
{
    runGuarded(*t.program().platform.errors, [&t] { supervisionTick(t, [] {}); });
}

QByteArray lettersIn(const QByteArray &received)
{
    QByteArray letters;
    for (char c : received)
        if (QByteArray("AaBbCcDdEeFf").contains(c))
            letters += c;
    return letters;
}

// Start, until every input has been read and its voltage worked out; Stop.
void readEveryInput(TestProgram &t)
{
    t.engine().link().startPolling();
    QTRY_VERIFY(t.live().voltagesFresh());
    t.engine().link().stopPolling();
}
} // namespace

class LettersWireTest : public QObject
{
    Q_OBJECT
private slots:
    void allSixLettersEveryTickWhileOpen()
    {
        BoxSimProcess box;
        const QString path = box.start();
        QVERIFY2(!path.isEmpty(), qPrintable(box.failure()));
        TestProgram t(realPortOptions());
        stopSupervisionTimer(t);
        OutputsWindow &f = outputsWindow(t);
        f.channelList(1)->setCurrentIndex(3); // output 1 on channel 3, on above 5 V, off below 3 V
        f.onVoltageEdit(1)->setText("5");
        f.offVoltageEdit(1)->setText("3");

        // Closed: the states are shown, nothing goes out.
        t.mainWindow().voltageEdit(3)->setText("6");
        tick(t);
        tick(t);
        QCOMPARE(f.stateLabel(1)->text(), QString("сраб"));
        QCOMPARE(t.mainWindow().statusPanels[2]->text(), QString("1 сраб."));

        // Open, nothing read from this box yet: the rules wait, nothing goes
        // out, the states are kept.
        openPortAsUser(t, path);
        QVERIFY2(t.serial().isOpen(), qPrintable(t.errors->shownText()));
        t.mainWindow().voltageEdit(3)->setText("2");
        tick(t);
        QCOMPARE(f.stateLabel(1)->text(), QString("сраб"));
        readEveryInput(t);
        QCOMPARE(lettersIn(box.received()), QByteArray());

        // Read since the port opened: the voltages shown drive the letters.
        const char *volts[] = {"4", "6", "4", "2"};
        const QByteArray letters[] = {"Abcdef", "Abcdef", "Abcdef", "abcdef"};
        const QString outputs[] = {"100000", "100000", "100000", "000000"};
        QByteArray expected;
        for (int i = 0; i < 4; ++i) {
            t.mainWindow().voltageEdit(3)->setText(volts[i]);
            tick(t);
            expected += letters[i];
            QTRY_COMPARE(lettersIn(box.received()), expected);
            QCOMPARE(box.outputs(), outputs[i]);
        }

        // Turning the port off switches the outputs off; ticks while it is
        // closed send nothing, and after opening the letters wait again for
        // every input.
        QTest::mouseClick(t.portWindow().scanPortsButton, Qt::LeftButton);
        QVERIFY(!t.serial().isOpen());
        expected += "abcdef";
        t.mainWindow().voltageEdit(3)->setText("9");
        tick(t);
        tick(t);
        QCOMPARE(f.stateLabel(1)->text(), QString("сраб"));
        openPortAsUser(t, path);
        QVERIFY(t.serial().isOpen());
        tick(t);
        readEveryInput(t);
        QCOMPARE(lettersIn(box.received()), expected);
        t.mainWindow().voltageEdit(3)->setText("8");
        tick(t);
        expected += "Abcdef";
        QTRY_COMPARE(lettersIn(box.received()), expected);
        QCOMPARE(box.outputs(), QString("100000"));
        QVERIFY(t.errors->tally().entries().isEmpty());
    }
};

ORTAVIX_TEST(LettersWireTest)
#include "letters_wire_test.moc"
