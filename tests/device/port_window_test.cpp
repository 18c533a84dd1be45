/*
 * Drives the port window with simulated clicks and typed text against a fake serial service, then
 * checks both the widgets and what the fake recorded. Each test builds its own TestProgram, so
 * nothing carries over from one to the next. Most tests first list ports through the helpers,
 * because the open button is disabled until a listing has been made. The scan button has two
 * roles: it lists ports while the port is closed and turns the port off while it is open, so the
 * order of clicks decides what a click means.
 */
#include "app/main_window.h"
#include "device/port_list.h"
#include "device/port_window.h"
#include "support/fake_serial_service.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// The fake's list has to be set before the click, since the click is what makes the window read
// it. With the port open the same call also closes it.
void listPortEntries(TestProgram &t, QList<SerialPortEntry> ports)
{
    t.fakePort->present = std::move(ports);
    QTest::mouseClick(t.portWindow().scanPortsButton, Qt::LeftButton);
}
// Gives each port an empty description, for tests where just the names matter.
void listPorts(TestProgram &t, const QStringList &names)
{
    QList<SerialPortEntry> ports;
    for (const QString &name : names)
        ports.append({name, QString()});
    listPortEntries(t, ports);
}
} // namespace

class PortWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Both boxes show a prompt as their text. The port box does so with no items at all, so
    // currentText() alone does not tell that a port can be chosen.
    void startState()
    {
        TestProgram t;
        PortWindow &f = t.portWindow();
        QCOMPARE(f.windowTitle(), QString("Настройка COM-порта"));
        QCOMPARE(f.portComboBox->currentText(), QString("Порт"));
        QCOMPARE(f.portComboBox->count(), 0);
        QCOMPARE(f.speedComboBox->currentText(), QString("Скорость"));
        QCOMPARE(f.speedComboBox->count(), 15);
        // Pins the position as well as the text, because tests here pick speeds by index.
        QCOMPARE(f.speedComboBox->itemText(6), QString("9600"));
        QCOMPARE(f.scanPortsButton->text(), QString("Опрос портов"));
        QVERIFY(f.scanPortsButton->isEnabled());
        QVERIFY(!f.openPortButton->isEnabled());
        QVERIFY(!f.adcTestButton->isEnabled());
        QCOMPARE(f.linkStatusEdit->text(), QString());
    }

    void listOpenTestAndClose()
    {
        TestProgram t;
        PortWindow &f = t.portWindow();
        // Given out of text order on purpose: '1' sorts before '2', so ttyS10 comes ahead of ttyS2
        // and becomes the current row.
        listPorts(t, {"ttyS2", "ttyS10", "ttyUSB0"});
        QCOMPARE(f.portComboBox->count(), 3);
        QCOMPARE(f.portComboBox->itemText(0), QString("ttyS10")); // sorted as text
        QCOMPARE(f.portComboBox->currentText(), QString("ttyS10"));
        QCOMPARE(f.speedComboBox->currentText(), QString("9600"));
        QVERIFY(f.openPortButton->isEnabled());
        QVERIFY(!f.adcTestButton->isEnabled());

        f.portComboBox->setEditText("/dev/pts/7"); // typed, not in the list
        // Index 12 is 115200, as the baud rate recorded by the fake shows below.
        f.speedComboBox->setCurrentIndex(12);
        QTest::mouseClick(f.openPortButton, Qt::LeftButton);
        QVERIFY(t.fakePort->isOpen());
        QCOMPARE(t.fakePort->openedName, QString("/dev/pts/7"));
        QCOMPARE(t.fakePort->openedBaudRate, 115200);
        QCOMPARE(f.scanPortsButton->text(), QString("Выключить порт"));
        QVERIFY(!f.openPortButton->isEnabled());
        QVERIFY(f.adcTestButton->isEnabled());

        QTest::mouseClick(f.adcTestButton, Qt::LeftButton);
        QCOMPARE(f.linkStatusEdit->text(), QString("Порт включен"));
        QCOMPARE(t.fakePort->written, QByteArray()); // the test sends nothing

        // Turning the port off switches the outputs off first and lists again.
        f.speedComboBox->setCurrentIndex(0);
        // The port is still open, so this click turns it off and then lists. The speed was moved
        // to index 0 just before, so finding 9600 afterwards proves that a listing sets the speed
        // again.
        listPorts(t, {"ttyS0"});
        // Six separate one-byte writes in this order; a single write of "abcdef" would fail here.
        QCOMPARE(t.fakePort->writes, QList<QByteArray>({"a", "b", "c", "d", "e", "f"}));
        QVERIFY(!t.fakePort->isOpen());
        QCOMPARE(f.portComboBox->currentText(), QString("ttyS0"));
        QCOMPARE(f.speedComboBox->currentText(), QString("9600"));
        QCOMPARE(f.scanPortsButton->text(), QString("Опрос портов"));
        QVERIFY(f.openPortButton->isEnabled());
        QVERIFY(!f.adcTestButton->isEnabled());
    }

    // The description belongs to the drop-down row alone. The edit text has to stay the bare name,
    // because that text is what gets opened.
    void listShowsWhatTheSystemCallsTheDevice()
    {
        TestProgram t;
        PortWindow &f = t.portWindow();
        // Row 0 is ttyS0 after sorting, and its empty description must leave no dash behind the
        // name.
        listPortEntries(t, {{"ttyUSB0", "FT232R USB UART"}, {"ttyS0", ""}});
        auto shown = [&](int row) {
            return PortListDelegate::shownText(f.portComboBox->model()->index(row, 0));
        };
        QCOMPARE(shown(0), QString("ttyS0"));
        QCOMPARE(shown(1), QString("ttyUSB0 — FT232R USB UART"));
        // shownText() is static and would give the right text even if the box used another
        // delegate, so the installed one is checked too.
        QVERIFY(qobject_cast<PortListDelegate *>(f.portComboBox->itemDelegate()));
        // Picking the adapter puts its bare name in the box, and that is opened.
        f.portComboBox->setCurrentIndex(1);
        QCOMPARE(f.portComboBox->currentText(), QString("ttyUSB0"));
        QTest::mouseClick(f.openPortButton, Qt::LeftButton);
        QCOMPARE(t.fakePort->openedName, QString("ttyUSB0"));
        // The open list is wide enough for the description.
        QVERIFY(f.portComboBox->view()->minimumWidth() >
                f.portComboBox->view()->fontMetrics().horizontalAdvance(shown(1)));
    }

    // A failed open must leave the window as the listing left it, so that the user can press the
    // open button again.
    void openFailureKeepsTheListedState()
    {
        TestProgram t;
        PortWindow &f = t.portWindow();
        listPorts(t, {"ttyS0"});
        t.fakePort->failNextOpen("Попытка открыть несуществующий COM-порт");
        QTest::mouseClick(f.openPortButton, Qt::LeftButton);
        QCOMPARE(t.errors->tally().count("Попытка открыть несуществующий COM-порт"), 1);
        QVERIFY(!t.fakePort->isOpen());
        QCOMPARE(f.scanPortsButton->text(), QString("Опрос портов"));
        QVERIFY(f.openPortButton->isEnabled());
        QVERIFY(!f.adcTestButton->isEnabled());
    }

    void typedSpeedOpensNothing_data()
    {
        // 9601 is a valid number that is not in the list, so reading the text as a number is not
        // enough to accept it.
        QTest::addColumn<QString>("speed");
        // clang-format off
        QTest::newRow("not listed") << "9601";
        QTest::newRow("word") << "быстро";
        QTest::newRow("empty") << "";
        // clang-format on
    }
    void typedSpeedOpensNothing()
    {
        QFETCH(QString, speed);
        TestProgram t;
        listPorts(t, {"ttyS0"});
        t.portWindow().speedComboBox->setEditText(speed);
        QTest::mouseClick(t.portWindow().openPortButton, Qt::LeftButton);
        QCOMPARE(t.errors->tally().count("Выберите скорость из списка"), 1);
        // The speed is refused before the serial service is asked to open anything.
        QCOMPARE(t.fakePort->openCount, 0);
        QVERIFY(t.portWindow().openPortButton->isEnabled());
    }

    void typedListedSpeedIsTaken()
    {
        TestProgram t;
        listPorts(t, {"ttyS0"});
        // setEditText() changes the text and not the current index, so the speed has to be looked
        // up from the text; going by the index would miss 57600.
        t.portWindow().speedComboBox->setEditText("57600");
        QTest::mouseClick(t.portWindow().openPortButton, Qt::LeftButton);
        QCOMPARE(t.fakePort->openedBaudRate, 57600);
    }

    void unreadablePortListKeepsTheOldOne()
    {
        TestProgram t;
        listPorts(t, {"ttyS0", "ttyS1"});
        // The failure hits the next listing alone, so the two ports from the first one are there
        // to be kept.
        t.fakePort->failNextPortList("no /sys");
        QTest::mouseClick(t.portWindow().scanPortsButton, Qt::LeftButton);
        QCOMPARE(t.errors->tally().count("Ошибка обращения к системному реестру"), 1);
        QCOMPARE(t.portWindow().portComboBox->count(), 2);
    }

    void noPortsListsNothing()
    {
        TestProgram t;
        listPorts(t, {});
        QCOMPARE(t.portWindow().portComboBox->count(), 0);
        // -1 is the combo box's index for no current item.
        QCOMPARE(t.portWindow().portComboBox->currentIndex(), -1);
    }

    // Start with a closed port brings up the port window instead of polling: nothing is written
    // and the acquisition timer stays off.
    void startWithClosedPortShowsTheDialog()
    {
        TestProgram t;
        QTest::mouseClick(t.mainWindow().startButton, Qt::LeftButton);
        QVERIFY(t.portWindow().isVisible());
        QCOMPARE(t.fakePort->written, QByteArray());
        QVERIFY(!t.engine().acquisitionTimer()->isActive());
    }

    void statusReachesTheStatusBar()
    {
        TestProgram t;
        listPorts(t, {"ttyS0"});
        QTest::mouseClick(t.portWindow().openPortButton, Qt::LeftButton);
        QTest::mouseClick(t.portWindow().adcTestButton, Qt::LeftButton);
        t.program().refreshStatus();
        QCOMPARE(t.mainWindow().statusPanels[1]->text(), QString("Состояние: Порт включен"));
        // Losing the line changes the window's text at once, with no refreshStatus() in between,
        // unlike the status bar above.
        t.fakePort->changeLine(ModemLine::Rlsd, false);
        QCOMPARE(t.portWindow().linkStatusEdit->text(), QString("Нет связи"));
    }

    // With the port closed there is nowhere to send the switch-off letters that closing an open
    // port writes.
    void exitWithClosedPortSendsNothing()
    {
        TestProgram t;
        QTest::mouseClick(t.mainWindow().exitButton, Qt::LeftButton);
        QCOMPARE(t.fakePort->written, QByteArray());
        QVERIFY(!t.mainWindow().isVisible());
    }
};

// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file.
ORTAVIX_TEST(PortWindowTest)
#include "port_window_test.moc"
