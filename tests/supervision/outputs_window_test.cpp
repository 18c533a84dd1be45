/*
 * Checks how evaluateOutputs turns the main window's voltages into six on/off states and sends
 * them as letters. A rule is a channel list with an on and an off voltage; its result goes to
 * live().outputOn, the window's state labels and the main window's status panels. Letters, capital
 * for on and small for off, go to t.fakePort only when the port is open and every input has been
 * read since, which openPortAndReadEveryInput arranges. Several cases stop the supervision timer
 * first, so that no evaluation but their own adds letters.
 */
#include "core/app_error.h"
#include "settings/settings_record.h"
#include "supervision_fixture.h"
#include "support/fake_serial_service.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Status panels 2 to 7 belong to outputs 1 to 6, so output j is in panel j + 1 and in element j -
// 1 of the result.
QStringList statusTexts(TestProgram &t)
{
    QStringList out;
    for (int i = 2; i <= 7; ++i)
        out.append(t.mainWindow().statusPanels[std::size_t(i)]->text());
    return out;
}

// The window's own labels, read apart from the status panels because the two can disagree after an
// evaluation that ended in an error.
QStringList stateTexts(OutputsWindow &f)
{
    QStringList out;
    for (int j = 1; j <= 6; ++j)
        out.append(f.stateLabel(j)->text());
    return out;
}

// Reads the palette only. The colour is painted when the label's autoFillBackground is on, which
// it is not before the first evaluation.
QColor background(QLabel *l)
{
    return l->palette().color(QPalette::Window);
}

// Every output on channel k's own rule (5 V on, 3 V off), output 5 on channel
// 4 as well, so that channel 5 is read by output 6 alone.
void sixRules(OutputsWindow &f)
{
    // Entry 0 of a list is the text "0", so the entry index equals the channel number.
    for (int k = 1; k <= 4; ++k)
        f.channelList(k)->setCurrentIndex(k);
    f.channelList(5)->setCurrentIndex(4);
    f.channelList(6)->setCurrentIndex(5);
    f.channelList(7)->setCurrentIndex(0);
    // The gap between 5 and 3 is where an output keeps its state: 4 V neither switches it on nor
    // off.
    for (int j = 1; j <= 6; ++j) {
        f.onVoltageEdit(j)->setText("5");
        f.offVoltageEdit(j)->setText("3");
    }
}

// Types into the boxes the rules take their voltages from. The states follow at the next
// evaluateOutputs, not here.
void setVoltages(TestProgram &t, const QString &text)
{
    for (int k = 1; k <= 5; ++k)
        t.mainWindow().voltageEdit(k)->setText(text);
}

} // namespace

class OutputsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startState()
    {
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        QCOMPARE(f.windowTitle(), QString("Управление выходами"));
        for (int n = 1; n <= 7; ++n) {
            QComboBox *c = f.channelList(n);
            QCOMPARE(c->objectName(), QString("ComboBox%1").arg(n));
            QCOMPARE(c->count(), 6);
            QCOMPARE(c->itemText(5), QString("5"));
            // An untouched list has index -1, which is not the same as entry 0, though both show
            // "0". The saved record keeps them apart too.
            QCOMPARE(c->currentIndex(), -1);
            QCOMPARE(c->placeholderText(), QString("0")); // shown while nothing is chosen
        }
        // The untouched list's "0" looks like a chosen entry's, not greyed out.
        QComboBox *list = f.channelList(1);
        // Compares rendered pixels, since a greyed placeholder would have the same text and differ
        // only in how it is drawn. The list goes back to -1 afterwards.
        const QImage untouched = list->grab().toImage();
        list->setCurrentIndex(0);
        QCOMPARE(list->grab().toImage(), untouched);
        list->setCurrentIndex(-1);
        for (int j = 1; j <= 6; ++j) {
            QCOMPARE(f.onVoltageEdit(j)->text(), QString("10"));
            QCOMPARE(f.offVoltageEdit(j)->text(), QString("0"));
            // Blank until the first evaluation: four spaces, neither on nor off.
            QCOMPARE(f.stateLabel(j)->text(), QString("    "));
            QVERIFY(!f.stateLabel(j)->autoFillBackground());
        }
        QCOMPARE(f.onVoltageEdit(6)->objectName(), QString("Edit11"));
        QCOMPARE(f.stateLabel(6)->objectName(), QString("Label16"));
        QCOMPARE(f.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    }

    void switchOnTakesTheFullScaleTextAtCreation()
    {
        TestProgram t;
        // Set after the program's window was built, so the text can only reach the window
        // constructed below. The on voltage starts from the full scale as it stands at
        // construction.
        t.mainWindow().fullScaleEdit->setText("12");
        Program &p = t.program();
        OutputsWindow later(p.state, p.platform, t.mainWindow(), t.live(), t.engine().link(),
                            std::nullopt);
        for (int j = 1; j <= 6; ++j)
            QCOMPARE(later.onVoltageEdit(j)->text(), QString("12"));
    }

    void evaluationShowsStatesAndSendsLetters()
    {
        TestProgram t;
        stopSupervisionTimer(t);
        OutputsWindow &f = outputsWindow(t);
        openPortAndReadEveryInput(t);
        sixRules(f);
        setVoltages(t, "4");
        t.mainWindow().voltageEdit(2)->setText("7");
        f.evaluateOutputs();
        // Channel 2 at 7 V is above 5, so output 2 goes on. The others see 4 V, inside the gap,
        // and keep the off state they started with.
        QCOMPARE(t.live().outputOn.items, (std::array<int32_t, 6>{0, 1, 0, 0, 0, 0}));
        QCOMPARE(stateTexts(f), QStringList({"откл", "сраб", "откл", "откл", "откл", "откл"}));
        // On is shown in magenta, off in blue.
        QCOMPARE(background(f.stateLabel(2)), QColor(0xFF, 0x00, 0xFF));
        QCOMPARE(background(f.stateLabel(1)), QColor(0x00, 0x00, 0xFF));
        QCOMPARE(statusTexts(t),
                 QStringList({"1 откл.", "2 сраб.", "3 откл.", "4 откл.", "5 откл.", "6 откл."}));
        // Six separate writes of one letter each: writes keeps the boundaries, while written joins
        // everything into one array.
        QCOMPARE(t.fakePort->writes, QList<QByteArray>({"a", "B", "c", "d", "e", "f"}));

        // The same letters again next tick, though nothing changed.
        f.evaluateOutputs();
        QCOMPARE(t.fakePort->written, QByteArray("aBcdefaBcdef"));

        setVoltages(t, "9");
        f.evaluateOutputs();
        QCOMPARE(statusTexts(t),
                 QStringList({"1 сраб.", "2 сраб.", "3 сраб.", "4 сраб.", "5 сраб.", "6 сраб."}));
        // written still holds the letters of the two earlier evaluations, so only its end is
        // compared.
        QVERIFY(t.fakePort->written.endsWith("ABCDEF"));
    }

    void closedPortGetsNothingButStatesShow()
    {
        TestProgram t;
        stopSupervisionTimer(t);
        OutputsWindow &f = outputsWindow(t);
        sixRules(f);
        setVoltages(t, "9");
        f.evaluateOutputs();
        f.evaluateOutputs();
        QCOMPARE(stateTexts(f), QStringList(6, "сраб"));
        QCOMPARE(statusTexts(t).first(), QString("1 сраб."));
        QVERIFY(t.fakePort->writes.isEmpty());
        QVERIFY(t.errors->tally().entries().isEmpty());

        // Opened: nothing goes out until every input has been read.
        t.fakePort->open("ttyS0", 9600);
        // An open port alone is not enough: the evaluation runs, but its letters are held back.
        f.evaluateOutputs();
        QCOMPARE(t.fakePort->written, QByteArray());
        // Clears what was written as its last step, so the six letters expected below come from
        // the evaluation at 8 V alone.
        openPortAndReadEveryInput(t);
        setVoltages(t, "8");
        f.evaluateOutputs();
        QCOMPARE(t.fakePort->written, QByteArray("ABCDEF"));
    }

    void channelTextNotANumberEndsTheEvaluation_data()
    {
        QTest::addColumn<int>("channel");
        // The lowest output that reads the channel, because outputs are evaluated from 1 to 6 and
        // the first bad reading ends the run. Channel 4 feeds outputs 4 and 5, so it fails at 4.
        QTest::addColumn<int>("failingOutput");
        // clang-format off
        QTest::newRow("channel 1, read by output 1") << 1 << 1;
        QTest::newRow("channel 3, read by output 3") << 3 << 3;
        QTest::newRow("channel 4, read by outputs 4 and 5") << 4 << 4;
        QTest::newRow("channel 5, read by output 6 alone") << 5 << 6;
        // clang-format on
    }
    void channelTextNotANumberEndsTheEvaluation()
    {
        QFETCH(int, channel);
        QFETCH(int, failingOutput);
        TestProgram t;
        stopSupervisionTimer(t);
        OutputsWindow &f = outputsWindow(t);
        openPortAndReadEveryInput(t);
        sixRules(f);
        setVoltages(t, "9");
        f.evaluateOutputs(); // all on
        const QStringList allOn = statusTexts(t);

        setVoltages(t, "0"); // would switch every output off
        // Typed after setVoltages, which would otherwise overwrite it.
        t.mainWindow().voltageEdit(channel)->setText("1.5x");
        QVERIFY_THROWS_EXCEPTION(AppError, f.evaluateOutputs());
        for (int j = 1; j <= 6; ++j) {
            // Outputs before the failing one have already gone off; that one and the later ones
            // keep their state. With channel 3 bad, outputs 1 and 2 read 0, and 3 to 6 still read
            // 1.
            const bool evaluated = j < failingOutput;
            QCOMPARE(t.live().outputOn[j], evaluated ? 0 : 1);
            QCOMPARE(f.stateLabel(j)->text(), QString(evaluated ? "откл" : "сраб"));
        }
        // The status panels are updated only once all six rules have been worked out, so they
        // still show the earlier tick although some labels have changed.
        QCOMPARE(statusTexts(t), allOn);
        QCOMPARE(t.fakePort->written, QByteArray("ABCDEF")); // the first tick's only
    }

    void badChannelRaisesTheNumberError()
    {
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        f.channelList(3)->setCurrentIndex(2);
        t.mainWindow().voltageEdit(2)->setText("abc");
        // A plain try block, because the message has to be compared as well as the type of the
        // error. It quotes the text as typed.
        try {
            f.evaluateOutputs();
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), QString("'abc' is not a valid floating point value"));
        }
    }

    void writeErrorStopsTheLetters()
    {
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        openPortAndReadEveryInput(t);
        // Armed after the inputs are read, since polling writes to the same port and would use up
        // the failure.
        t.fakePort->failNextWrite("Ошибка записи в порт");
        QVERIFY_THROWS_EXCEPTION(AppError, f.evaluateOutputs());
        QVERIFY(t.fakePort->writes.isEmpty()); // the first write failed, none followed
        // The panels are filled before the first letter goes out, so even the last one is up to
        // date when the write fails.
        QCOMPARE(statusTexts(t).last(), QString("6 откл."));
    }

    void loadAppliesTheFields()
    {
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        QStringList order;
        for (QLineEdit *e : f.findChildren<QLineEdit *>())
            connect(e, &QLineEdit::textChanged, this,
                    [&order, e] { order.append(e->objectName()); });
        // The voltages all differ from the start texts 10 and 0. A field given its old text would
        // emit no textChanged and drop out of the order.
        SettingsRecord r;
        r.TriggerVolts = {{1.5, 2, 3, 4, 5, 6.25}};
        r.ReleaseVolts = {{-1, 0.5, 1, 1e-5, 2, 3}};
        r.OutputChannel = {{-1, 0, 5, 6, -7, 2, 3}};
        f.applySettings(r);
        QCOMPARE(order, QStringList({"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
                                     "Edit8", "Edit9", "Edit10", "Edit11", "Edit12"}));
        QStringList on, off;
        for (int j = 1; j <= 6; ++j) {
            on.append(f.onVoltageEdit(j)->text());
            off.append(f.offVoltageEdit(j)->text());
        }
        QCOMPARE(on, QStringList({"1,5", "2", "3", "4", "5", "6,25"}));
        QCOMPARE(off, QStringList({"-1", "0,5", "1", "1E-5", "2", "3"}));
        // The lists have entries 0 to 5, so the stored 6 and -7 leave nothing chosen, just as -1
        // does.
        const int index[] = {-1, 0, 5, -1, -1, 2, 3};
        for (int n = 1; n <= 7; ++n) {
            QComboBox *c = f.channelList(n);
            QCOMPARE(c->currentIndex(), index[n - 1]);
            // A cleared list shows no text, not the untouched "0".
            QCOMPARE(c->currentIndex() < 0 ? c->placeholderText() : c->currentText(),
                     index[n - 1] < 0 ? QString() : QString::number(index[n - 1]));
        }
    }

    void gatherUsesTheFallbacks_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::addColumn<double>("storedOn");
        QTest::addColumn<double>("storedOff");
        // clang-format off
        QTest::newRow("numbers") << "7,5" << "-2" << 7.5 << -2.0;
        // "5V" begins with a number but is not one as a whole, so it counts as bad. The on voltage
        // falls back to 10 and the off voltage to 0.
        QTest::newRow("not numbers") << "abc" << "5V" << 10.0 << 0.0;
        QTest::newRow("empty") << "" << "" << 10.0 << 0.0;
        // clang-format on
    }
    void gatherUsesTheFallbacks()
    {
        QFETCH(QString, on);
        QFETCH(QString, off);
        QFETCH(double, storedOn);
        QFETCH(double, storedOff);
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        // Uses the last output and the last list, where a loop ending one short would show.
        f.onVoltageEdit(6)->setText(on);
        f.offVoltageEdit(6)->setText(off);
        f.channelList(7)->setCurrentIndex(4);
        SettingsRecord r;
        f.gatherSettings(r);
        QCOMPARE(r.TriggerVolts[6], storedOn);
        QCOMPARE(r.ReleaseVolts[6], storedOff);
        QCOMPARE(r.TriggerVolts[1], 10.0);
        QCOMPARE(r.ReleaseVolts[1], 0.0);
        // items counts from 0, so list 7 is the final element. Lists nobody touched are stored as
        // -1, not 0.
        QCOMPARE(r.OutputChannel.items, (std::array<int32_t, 7>{-1, -1, -1, -1, -1, -1, 4}));
    }

    void untouchedListComesBackEmpty()
    {
        QByteArray saved;
        {
            TestProgram t;
            // Chooses "0" in list 2 and leaves list 1 alone; the two look alike here but must load
            // differently.
            outputsWindow(t).channelList(2)->setCurrentIndex(0);
            SettingsRecord r;
            outputsWindow(t).gatherSettings(r);
            saved = r.encode();
        }
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        f.applySettings(SettingsRecord::decode(saved));
        QCOMPARE(f.channelList(1)->currentIndex(), -1);
        // Loading -1 also clears the placeholder, so the list now looks empty instead of showing
        // the "0" of a fresh window.
        QCOMPARE(f.channelList(1)->placeholderText(), QString());
        QCOMPARE(f.channelList(2)->currentIndex(), 0);
        QCOMPARE(f.channelList(2)->currentText(), QString("0"));
    }

    void commandShowsAndOkHides()
    {
        TestProgram t;
        OutputsWindow &f = outputsWindow(t);
        QTest::mouseClick(t.mainWindow().outputsButton, Qt::LeftButton); // Настройка выходов
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.closeButton, Qt::LeftButton);
        QVERIFY(f.isHidden());
        // The action must show the window again after OK has hidden it, just as the button did.
        t.mainWindow().outputsAction->trigger();
        QVERIFY(f.isVisible());
    }
};

ORTAVIX_TEST(OutputsWindowTest)
#include "outputs_window_test.moc"
