#include "app/tform1.h"
#include "device/port_list.h"
#include "device/tform2.h"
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
void listPortEntries(TestProgram &t, QList<SerialPortEntry> ports)
{
    t.fakePort->present = std::move(ports);
    QTest::mouseClick(t.form2().Button1, Qt::LeftButton);
}
void listPorts(TestProgram &t, const QStringList &names)
{
    QList<SerialPortEntry> ports;
    for (const QString &name : names)
        ports.append({name, QString()});
    listPortEntries(t, ports);
}
} // namespace

class PortDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("topLeft");
        // clang-format off
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QPoint(533, 832);
        QTest::newRow("half rounds down to even") << QSize(1025, 768) << QPoint(406, 576);
        QTest::newRow("half rounds up to even") << QSize(1027, 768) << QPoint(406, 576);
        QTest::newRow("half rounds up") << QSize(1029, 768) << QPoint(408, 576);
        // clang-format on
    }
    void placement()
    {
        QFETCH(QSize, desktop);
        QFETCH(QPoint, topLeft);
        TestProgram t(desktop);
        QCOMPARE(t.form2().pos(), topLeft);
        QCOMPARE(t.form2().size(), QSize(214, 132));
        QCOMPARE(t.form2().minimumSize(), QSize(214, 132));
        QCOMPARE(t.form2().maximumSize(), QSize(214, 132));
        QVERIFY(t.form2().isHidden());
    }

    void startState()
    {
        TestProgram t;
        TForm2 &f = t.form2();
        QCOMPARE(f.windowTitle(), QString("Настройка COM-порта"));
        QCOMPARE(f.ComboBox1->currentText(), QString("Порт"));
        QCOMPARE(f.ComboBox1->count(), 0);
        QCOMPARE(f.ComboBox2->currentText(), QString("Скорость"));
        QCOMPARE(f.ComboBox2->count(), 15);
        QCOMPARE(f.ComboBox2->itemText(6), QString("9600"));
        QCOMPARE(f.Button1->text(), QString("Опрос портов"));
        QVERIFY(f.Button1->isEnabled());
        QVERIFY(!f.Button2->isEnabled());
        QVERIFY(!f.Button3->isEnabled());
        QCOMPARE(f.Edit1->text(), QString());
    }

    void listOpenTestAndClose()
    {
        TestProgram t;
        TForm2 &f = t.form2();
        listPorts(t, {"ttyS2", "ttyS10", "ttyUSB0"});
        QCOMPARE(f.ComboBox1->count(), 3);
        QCOMPARE(f.ComboBox1->itemText(0), QString("ttyS10")); // sorted as text
        QCOMPARE(f.ComboBox1->currentText(), QString("ttyS10"));
        QCOMPARE(f.ComboBox2->currentText(), QString("9600"));
        QVERIFY(f.Button2->isEnabled());
        QVERIFY(!f.Button3->isEnabled());

        f.ComboBox1->setEditText("/dev/pts/7"); // typed, not in the list
        f.ComboBox2->setCurrentIndex(12);
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QVERIFY(t.fakePort->isOpen());
        QCOMPARE(t.fakePort->openedName, QString("/dev/pts/7"));
        QCOMPARE(t.fakePort->openedBaudRate, 115200);
        QCOMPARE(f.Button1->text(), QString("Выключить порт"));
        QVERIFY(!f.Button2->isEnabled());
        QVERIFY(f.Button3->isEnabled());

        QTest::mouseClick(f.Button3, Qt::LeftButton);
        QCOMPARE(f.Edit1->text(), QString("Порт включен"));
        QCOMPARE(t.fakePort->written, QByteArray()); // the test sends nothing

        // Turning the port off switches the outputs off first and lists again.
        f.ComboBox2->setCurrentIndex(0);
        listPorts(t, {"ttyS0"});
        QCOMPARE(t.fakePort->writes, QList<QByteArray>({"a", "b", "c", "d", "e", "f"}));
        QVERIFY(!t.fakePort->isOpen());
        QCOMPARE(f.ComboBox1->currentText(), QString("ttyS0"));
        QCOMPARE(f.ComboBox2->currentText(), QString("9600"));
        QCOMPARE(f.Button1->text(), QString("Опрос портов"));
        QVERIFY(f.Button2->isEnabled());
        QVERIFY(!f.Button3->isEnabled());
    }

    void listShowsWhatTheSystemCallsTheDevice()
    {
        TestProgram t;
        TForm2 &f = t.form2();
        listPortEntries(t, {{"ttyUSB0", "FT232R USB UART"}, {"ttyS0", ""}});
        auto shown = [&](int row) {
            return PortListDelegate::shownText(f.ComboBox1->model()->index(row, 0));
        };
        QCOMPARE(shown(0), QString("ttyS0"));
        QCOMPARE(shown(1), QString("ttyUSB0 — FT232R USB UART"));
        QVERIFY(qobject_cast<PortListDelegate *>(f.ComboBox1->itemDelegate()));
        // Picking the adapter puts its bare name in the box, and that is opened.
        f.ComboBox1->setCurrentIndex(1);
        QCOMPARE(f.ComboBox1->currentText(), QString("ttyUSB0"));
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(t.fakePort->openedName, QString("ttyUSB0"));
        // The open list is wide enough for the description.
        QVERIFY(f.ComboBox1->view()->minimumWidth() >
                f.ComboBox1->view()->fontMetrics().horizontalAdvance(shown(1)));
    }

    void openFailureKeepsTheListedState()
    {
        TestProgram t;
        TForm2 &f = t.form2();
        listPorts(t, {"ttyS0"});
        t.fakePort->failNextOpen("Попытка открыть несуществующий COM-порт");
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QCOMPARE(t.errors->tally().count("Попытка открыть несуществующий COM-порт"), 1);
        QVERIFY(!t.fakePort->isOpen());
        QCOMPARE(f.Button1->text(), QString("Опрос портов"));
        QVERIFY(f.Button2->isEnabled());
        QVERIFY(!f.Button3->isEnabled());
    }

    void typedSpeedOpensNothing_data()
    {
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
        t.form2().ComboBox2->setEditText(speed);
        QTest::mouseClick(t.form2().Button2, Qt::LeftButton);
        QCOMPARE(t.errors->tally().count("Выберите скорость из списка"), 1);
        QCOMPARE(t.fakePort->openCount, 0);
        QVERIFY(t.form2().Button2->isEnabled());
    }

    void typedListedSpeedIsTaken()
    {
        TestProgram t;
        listPorts(t, {"ttyS0"});
        t.form2().ComboBox2->setEditText("57600");
        QTest::mouseClick(t.form2().Button2, Qt::LeftButton);
        QCOMPARE(t.fakePort->openedBaudRate, 57600);
    }

    void unreadablePortListKeepsTheOldOne()
    {
        TestProgram t;
        listPorts(t, {"ttyS0", "ttyS1"});
        t.fakePort->failNextPortList("no /sys");
        QTest::mouseClick(t.form2().Button1, Qt::LeftButton);
        QCOMPARE(t.errors->tally().count("Ошибка обращения к системному реестру"), 1);
        QCOMPARE(t.form2().ComboBox1->count(), 2);
    }

    void noPortsListsNothing()
    {
        TestProgram t;
        listPorts(t, {});
        QCOMPARE(t.form2().ComboBox1->count(), 0);
        QCOMPARE(t.form2().ComboBox1->currentIndex(), -1);
    }

    void startWithClosedPortShowsTheDialog()
    {
        TestProgram t;
        QTest::mouseClick(t.form1().BitBtn1, Qt::LeftButton);
        QVERIFY(t.form2().isVisible());
        QCOMPARE(t.fakePort->written, QByteArray());
        QVERIFY(!t.form1().Timer1->isActive());
    }

    void statusReachesTheStatusBar()
    {
        TestProgram t;
        listPorts(t, {"ttyS0"});
        QTest::mouseClick(t.form2().Button2, Qt::LeftButton);
        QTest::mouseClick(t.form2().Button3, Qt::LeftButton);
        t.form1().ApplicationEvents1Hint();
        QCOMPARE(t.form1().StatusPanel[1]->text(), QString("Состояние: Порт включен"));
        t.fakePort->changeLine(ModemLine::Rlsd, false);
        QCOMPARE(t.form2().Edit1->text(), QString("Нет связи"));
    }

    void exitWithClosedPortSendsNothing()
    {
        TestProgram t;
        QTest::mouseClick(t.form1().BitBtn5, Qt::LeftButton);
        QCOMPARE(t.fakePort->written, QByteArray());
        QVERIFY(!t.form1().isVisible());
    }
};

ORTAVIX_TEST(PortDialogTest)
#include "port_dialog_test.moc"
