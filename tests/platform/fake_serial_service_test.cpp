/*
 * Drives an in-memory serial port by hand and checks what it records, holds, announces and
 * refuses. Each test makes its own port, opens it where the case needs an open one, then feeds it
 * through receive, changeLine, loseDevice or the failNext calls. Signal spies count the
 * announcements, and raisedText turns a raised AppError into a text that can be compared. A
 * failure is armed before the call it should hit, and that call is then made twice.
 */
#include "core/app_error.h"
#include "support/fake_serial_service.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {
// Returns a marker text when nothing is raised, so success and failure can both be checked with
// one QCOMPARE. An exception of another type passes through and fails the test.
QString raisedText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &e) {
        return e.text();
    }
    return QStringLiteral("<nothing raised>");
}

enum class Call { Open, Write, Read, PortList };
} // namespace

// The fake stands in for the port in the link's and the port window's tests,
// so it has to keep the real port's contract.
class FakeSerialServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void recordsWritesOneByOne()
    {
        FakeSerialService port;
        port.open("COM2", 9600);
        port.write("1");
        port.write("abcdef");
        QCOMPARE(port.writes, (QList<QByteArray>{"1", "abcdef"}));
        QCOMPARE(port.written, QByteArray("1abcdef"));
        QCOMPARE(port.openedName, QStringLiteral("COM2"));
        QCOMPARE(port.openedBaudRate, 9600);
    }

    void receivedBytesWaitUntilRead()
    {
        FakeSerialService port;
        port.open("COM1", 9600);
        QSignalSpy received(&port, &SerialService::bytesReceived);
        port.receive("\x01");
        port.receive("\x02\x03");
        QCOMPARE(received.size(), 2);
        // The signal carries the count of all unread bytes, 1 + 2 = 3, not the 2 that came last.
        QCOMPARE(received.last().at(0).toLongLong(), 3);
        QCOMPARE(port.read(2), QByteArray("\x01\x02"));
        QCOMPARE(port.bytesWaiting(), 1);
        // Asking for 9 bytes with 1 waiting gives that one byte, with no error and no padding.
        QCOMPARE(port.read(9), QByteArray("\x03"));
        // Left unread on purpose: opening again has to drop it.
        port.receive("old");
        port.open("COM1", 9600);
        QCOMPARE(port.bytesWaiting(), 0);
    }

    void closedPortReceivesAndSendsNothing()
    {
        FakeSerialService port;
        QSignalSpy received(&port, &SerialService::bytesReceived);
        QSignalSpy lines(&port, &SerialService::lineChanged);
        port.receive("12");
        port.changeLine(ModemLine::Rlsd, true);
        QCOMPARE(received.size(), 0);
        QCOMPARE(lines.size(), 0);
        QCOMPARE(raisedText([&] { port.write("a"); }), QStringLiteral("Ошибка записи в порт"));
        QCOMPARE(raisedText([&] { port.read(2); }), QStringLiteral("Ошибка чтения из порта"));
        QVERIFY(port.writes.isEmpty());
    }

    void lineChangesReachTheLink()
    {
        FakeSerialService port;
        port.open("COM2", 9600);
        QSignalSpy lines(&port, &SerialService::lineChanged);
        port.changeLine(ModemLine::Rlsd, false);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().at(0).value<ModemLine>(), ModemLine::Rlsd);
        QCOMPARE(lines.first().at(1).toBool(), false);
    }

    void failuresAreOneShot_data()
    {
        QTest::addColumn<Call>("call");
        // clang-format off
        QTest::newRow("open") << Call::Open;
        QTest::newRow("write") << Call::Write;
        QTest::newRow("read") << Call::Read;
        QTest::newRow("port list") << Call::PortList;
        // clang-format on
    }
    void failuresAreOneShot()
    {
        QFETCH(Call, call);
        FakeSerialService port;
        port.present = {{"ttyS2", ""}, {"ttyS10", ""}};
        const QString text = QStringLiteral("Порт занят другой программой");
        std::function<void()> act;
        switch (call) {
        case Call::Open:
            port.failNextOpen(text);
            act = [&] { port.open("COM2", 9600); };
            break;
        case Call::Write:
            port.open("COM2", 9600);
            port.failNextWrite(text);
            act = [&] { port.write("1"); };
            break;
        case Call::Read:
            port.open("COM2", 9600);
            port.receive("xy");
            port.failNextRead(text);
            // On the first call read raises before the comparison is reached. The second call must
            // still get "xy", so a failed read may not consume the waiting bytes.
            act = [&] { QCOMPARE(port.read(2), QByteArray("xy")); };
            break;
        case Call::PortList:
            port.failNextPortList(text);
            act = [&] {
                // The names compare character by character, so "ttyS10" comes before "ttyS2"
                // although the port was given them the other way round.
                QCOMPARE(port.ports(), (QList<SerialPortEntry>{{"ttyS10", ""}, {"ttyS2", ""}}));
            };
            break;
        }
        // False in the open and port list rows, true in the write and read rows; a failed call
        // must leave it as it was.
        const bool wasOpen = port.isOpen();
        QCOMPARE(raisedText(act), text);
        QCOMPARE(port.isOpen(), wasOpen);
        // Has to come before the second call, which in the write row succeeds and adds an entry.
        QVERIFY(port.writes.isEmpty());
        QCOMPARE(raisedText(act), QStringLiteral("<nothing raised>"));
    }

    void lostDeviceClosesAndReportsOnce()
    {
        FakeSerialService port;
        port.open("COM2", 9600);
        QSignalSpy failed(&port, &SerialService::failed);
        port.loseDevice();
        // With the device already gone, a second loss may add neither a signal nor a close to the
        // counts below.
        port.loseDevice();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("Ошибка чтения из порта"));
        QVERIFY(!port.isOpen());
        QCOMPARE(port.closeCount, 1);
    }
};

ORTAVIX_TEST(FakeSerialServiceTest)
#include "fake_serial_service_test.moc"
