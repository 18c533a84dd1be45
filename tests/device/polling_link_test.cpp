#include "core/app_error.h"
#include "core/live_values.h"
#include "device/polling_link.h"
#include "support/fake_serial_service.h"
#include "support/recording_error_report.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The link with a fake port that the test plays the box on.
struct Link {
    LiveValues live;
    FakeSerialService port;
    QTimer acquisition, emulation;
    RecordingErrorReport errors;
    PollingLink link{live, port, acquisition, emulation, errors};
    QString status;
    // At the link's last request, every input counted as read and the link
    // was in step: a trial had been taken. Seen as the request goes out,
    // since with the short times of these tests it is soon overdue.
    bool freshWhenAsked = false;

    Link()
    {
        QObject::connect(&port, &FakeSerialService::wrote, &link, [this] {
            freshWhenAsked = allFresh() && link.answering() && !link.recovering();
        });
        // The ticks only say whether replies are accepted; keep them from firing.
        acquisition.setInterval(3600000);
        emulation.setInterval(3600000);
        QObject::connect(&link, &PollingLink::statusChanged, &link,
                         [this](const QString &s) { status = s; });
        port.open("COM2", 9600);
    }
    QByteArray sent() const { return port.written; }
    // Answers the five requests of a cycle, input k with code k * unit.
    void answerTrial(int unit)
    {
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(link.awaitedInput(), k);
            port.receive(QByteArray(1, char((k * unit) >> 8)) + char((k * unit) & 0xFF));
        }
    }
    bool allFresh() const
    {
        for (int k = 1; k <= 5; ++k)
            if (!live.codeFresh[k])
                return false;
        return true;
    }
    // Polling, with the replies of the inputs before `input` in (codes 0):
    // the link awaits `input`, and nothing is counted as sent yet.
    void awaitInput(int input)
    {
        link.startPolling();
        for (int k = 1; k < input; ++k)
            port.receive(QByteArray(2, '\0'));
        port.written.clear();
    }
};

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

} // namespace

class PollingLinkTest : public QObject
{
    Q_OBJECT
private slots:
    void replies_data()
    {
        QTest::addColumn<int>("awaited");
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("nextRequest");
        QTest::addColumn<int>("nextIndex");
        // clang-format off
        QTest::newRow("two bytes into input 3") << 3 << bytes({0x02, 0x9A}) << 666 << QByteArray("4") << 4;
        QTest::newRow("input 5 wraps to 1") << 5 << bytes({0x03, 0xFF}) << 1023 << QByteArray("1") << 1;
        QTest::newRow("high byte above 10 bits") << 2 << bytes({0xFF, 0xFF}) << 65535 << QByteArray("3") << 3;
        QTest::newRow("control bytes are data") << 4 << bytes({0x0D, 0x0A}) << 0x0D0A << QByteArray("5") << 5;
        // clang-format on
    }
    void replies()
    {
        QFETCH(int, awaited);
        QFETCH(QByteArray, chunk);
        QFETCH(int, code);
        QFETCH(QByteArray, nextRequest);
        QFETCH(int, nextIndex);
        Link l;
        l.awaitInput(awaited);
        l.port.receive(chunk);
        QCOMPARE(l.link.lastCode(), code);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(l.live.codes[k], k == awaited ? code : 0);
        QCOMPARE(l.sent(), nextRequest);
        QCOMPARE(l.link.awaitedInput(), nextIndex);
        QCOMPARE(l.status, QString("Идёт обмен"));
        QCOMPARE(l.port.bytesWaiting(), 0);
    }

    void fullCycleFillsEachInput()
    {
        Link l;
        l.link.startPolling();
        for (int round = 0; round < 2; ++round)
            for (int k = 1; k <= 5; ++k)
                l.port.receive(bytes({round, 10 * k}));
        QCOMPARE(l.sent(), QByteArray("12345123451"));
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(l.live.codes[k], 256 + 10 * k);
        QCOMPARE(l.link.awaitedInput(), 1);
    }

    void startWithClosedPortAsksForAPort()
    {
        Link l;
        l.port.close();
        QSignalSpy wanted(&l.link, &PollingLink::portWindowWanted);
        l.link.startPolling();
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(l.sent(), QByteArray());
        QVERIFY(!l.acquisition.isActive());
        QCOMPARE(l.link.awaitedInput(), 0);
    }

    void startEndsEmulation()
    {
        Link l;
        l.emulation.start();
        l.link.startPolling();
        QVERIFY(l.acquisition.isActive());
        QVERIFY(!l.emulation.isActive());
        QCOMPARE(l.sent(), QByteArray("1"));
        QCOMPARE(l.link.awaitedInput(), 1);
    }

    void stopStoresNothingAndStartDiscardsTheRest()
    {
        Link l;
        QSignalSpy stopped(&l.link, &PollingLink::stopped);
        l.link.startPolling();
        l.port.receive(bytes({0x01, 0x00}));
        l.link.stopPolling();
        QCOMPARE(stopped.count(), 1);
        QVERIFY(l.link.isStopped());
        QVERIFY(!l.acquisition.isActive() && !l.emulation.isActive());
        // The reply after Stop stays unread and is stored nowhere.
        l.port.receive(bytes({0x00, 0x07}));
        QCOMPARE(l.port.bytesWaiting(), 2);
        QCOMPARE(l.live.codes[2], 0);
        QCOMPARE(l.sent(), QByteArray("12"));
        // Start throws them away and asks input 1 afresh once the line is quiet.
        l.link.startPolling();
        QCOMPARE(l.port.bytesWaiting(), 0);
        QTRY_COMPARE(l.sent(), QByteArray("121"));
        l.port.receive(bytes({0x00, 0x2A}));
        QCOMPARE(l.live.codes[1], 42);
        QCOMPARE(l.live.codes[2], 0);
    }

    void aFailedWriteThatReachedTheBoxIsAnsweredIntoItsOwnInput()
    {
        Link l;
        l.awaitInput(2);
        l.port.failNextWrite(QStringLiteral("Ошибка записи в порт"));
        l.port.receive(bytes({0x00, 0x14})); // input 2's reply; "3" then fails
        QCOMPARE(l.errors.texts, QStringList{"Ошибка записи в порт"});
        QCOMPARE(l.live.codes[2], 20);
        l.port.receive(bytes({0x03, 0x09})); // the box got "3" all the same
        QCOMPARE(l.live.codes[2], 20);
        QVERIFY(l.live.codes[3] == 0 || l.live.codes[3] == 777);
    }

    void sendNextWhenStoppedOnlyCounts()
    {
        Link l;
        l.link.stopPolling();
        l.link.requestNextInput();
        QVERIFY(l.link.isStopped());
        QCOMPARE(l.sent(), QByteArray());
    }

    void switchOffAndCloseWritesTheSixLetters()
    {
        Link l;
        l.link.switchOffAndClose();
        QCOMPARE(l.port.writes, QList<QByteArray>({"a", "b", "c", "d", "e", "f"}));
        QVERIFY(!l.port.isOpen());
        l.link.switchOffAndClose(); // closed: nothing more
        QCOMPARE(l.port.writes.size(), 6);
    }

    void lineChanges_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("status");
        // clang-format off
        QTest::newRow("CTS on") << int(ModemLine::Cts) << true << "АЦП включен";
        QTest::newRow("CTS off") << int(ModemLine::Cts) << false << "Нет связи";
        QTest::newRow("DSR on") << int(ModemLine::Dsr) << true << "АЦП включен";
        QTest::newRow("DSR off") << int(ModemLine::Dsr) << false << "Нет связи";
        QTest::newRow("carrier on") << int(ModemLine::Rlsd) << true << "АЦП включен";
        QTest::newRow("carrier off") << int(ModemLine::Rlsd) << false << "Нет связи";
        // clang-format on
    }
    void lineChanges()
    {
        QFETCH(int, line);
        QFETCH(bool, on);
        QFETCH(QString, status);
        Link l;
        l.link.startPolling();
        l.port.changeLine(ModemLine(line), on);
        QCOMPARE(l.status, status);
        // Polling goes on.
        QVERIFY(l.acquisition.isActive());
        l.port.receive(bytes({0x00, 0x05}));
        QCOMPARE(l.live.codes[1], 5);
        QCOMPARE(l.sent(), QByteArray("12"));
    }

    void outputLetters_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QByteArray>("letters");
        // clang-format off
        QTest::newRow("all off") << QList<int>{0, 0, 0, 0, 0, 0} << QByteArray("abcdef");
        QTest::newRow("1 and 6 on") << QList<int>{1, 0, 0, 0, 0, 1} << QByteArray("AbcdeF");
        QTest::newRow("all on") << QList<int>{1, 1, 1, 1, 1, 1} << QByteArray("ABCDEF");
        QTest::newRow("only 1 means on") << QList<int>{2, -1, 1, 0, 7, 1} << QByteArray("abCdeF");
        // clang-format on
    }
    void outputLetters()
    {
        QFETCH(QList<int>, states);
        QFETCH(QByteArray, letters);
        Link l;
        for (int k = 1; k <= 6; ++k)
            l.live.outputOn[k] = states[k - 1];
        l.link.sendOutputLetters();
        QCOMPARE(l.port.writes.size(), 6);
        QCOMPARE(l.sent(), letters);
        l.port.close();
        l.link.sendOutputLetters();
        QCOMPARE(l.port.writes.size(), 6);
    }

    // A reply split by the driver is taken once its second byte is there.
    void splitReplyWaitsForItsSecondByte()
    {
        Link l;
        l.link.startPolling();
        l.port.receive(bytes({0x00, 0x11}));
        l.port.receive(bytes({0x01}));
        QCOMPARE(l.live.codes[2], 0);
        QCOMPARE(l.sent(), QByteArray("12"));
        l.port.receive(bytes({0x23}));
        QCOMPARE(l.live.codes[2], 0x123);
        QCOMPARE(l.sent(), QByteArray("123"));
        for (int k = 3; k <= 5; ++k) {
            l.port.receive(bytes({0x00}));
            l.port.receive(bytes({k}));
        }
        QCOMPARE(l.live.codes[3], 3);
        QCOMPARE(l.live.codes[5], 5);
        QCOMPARE(l.sent(), QByteArray("123451"));
    }

    // A box that stops answering: the status says so, no input counts as
    // read, and once the request is given up a trial cycle is asked whose
    // codes are taken only after a quiet line.
    void stalledChainIsShownAndBegunAgain()
    {
        Link l;
        l.link.setTiming(LinkTiming{}.scaled(0.02));
        l.awaitInput(3);
        QVERIFY(l.live.codeFresh[1] && l.live.codeFresh[2]);
        QTRY_COMPARE(l.status, QString("Нет ответа"));
        QVERIFY(!l.live.codeFresh[1] && !l.live.codeFresh[2]);
        QVERIFY(!l.link.answering());
        QTRY_COMPARE(l.sent(), QByteArray("1"));
        QVERIFY(l.link.recovering());
        l.answerTrial(5);
        QCOMPARE(l.status, QString("Идёт обмен"));
        QVERIFY(!l.freshWhenAsked);
        QTRY_VERIFY(l.freshWhenAsked);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(l.live.codes[k], 5 * k);
        QCOMPARE(l.sent().left(6), QByteArray("123451"));
    }

    // A reply later than the overdue time is thrown away, and the box is
    // allowed twice that time from then on.
    void lateReplyIsDroppedAndStretchesTheWait()
    {
        Link l;
        l.link.setTiming(LinkTiming{}.scaled(0.05)); // overdue after 50 ms
        l.link.startPolling();
        QTRY_COMPARE(l.status, QString("Нет ответа"));
        l.port.receive(bytes({0x00, 0x07}));
        QCOMPARE(l.live.codes[1], 0);
        QVERIFY(l.link.slowestReplyMs() >= 50);
        QTRY_COMPARE(l.sent(), QByteArray("11"));
        l.answerTrial(8);
        QTRY_VERIFY(l.freshWhenAsked);
        QCOMPARE(l.live.codes[1], 8);
        QCOMPARE(l.status, QString("Идёт обмен"));
    }

    // How the link falls out of step and finds its way back: no code is
    // stored from the first sign until a trial cycle and a quiet line after
    // it, and every input's code stays its own.
    void recovery_data()
    {
        QTest::addColumn<QByteArray>("script");
        // A script of the box's side, one step a character: 'r' a reply, 'h'
        // and 'l' its high and low byte alone, 't' three bytes and 'd' two
        // replies in one read, 'w' wait until the reply out is overdue, 'q'
        // wait for the link's next request.
        // clang-format off
        QTest::newRow("backlog answered")           << QByteArray("wrrr");
        QTest::newRow("backlog split")              << QByteArray("whlhlhl");
        QTest::newRow("three bytes for a request")  << QByteArray("t");
        QTest::newRow("two replies at once")        << QByteArray("d");
        QTest::newRow("request lost")               << QByteArray("wq");
        QTest::newRow("half a reply, then silence") << QByteArray("whq");
        QTest::newRow("backlog during the trial")   << QByteArray("wqd");
        QTest::newRow("bytes after the trial")      << QByteArray("wqrrrrrr");
        QTest::newRow("a byte after the trial")     << QByteArray("wqrrrrrh");
        // clang-format on
    }
    void recovery()
    {
        QFETCH(QByteArray, script);
        Link l;
        l.link.setTiming(LinkTiming{}.scaled(0.05));
        l.awaitInput(3); // inputs 1 and 2 read, with code 0
        l.port.written.clear();
        const QByteArray reply = bytes({0x03, 0x00}); // no input's own code
        for (char step : script) {
            switch (step) {
            case 'r': l.port.receive(reply); break;
            case 'h': l.port.receive(reply.left(1)); break;
            case 'l': l.port.receive(reply.right(1)); break;
            case 't': l.port.receive(reply + reply.left(1)); break;
            case 'd': l.port.receive(reply + reply); break;
            case 'w': QTRY_COMPARE(l.status, QString("Нет ответа")); break;
            case 'q': {
                const qsizetype before = l.sent().size();
                QTRY_VERIFY(l.sent().size() > before);
                break;
            }
            }
            for (int k = 1; k <= 5; ++k) {
                QVERIFY2(!l.live.codeFresh[k], qPrintable(QString("input %1 fresh").arg(k)));
                QCOMPARE(l.live.codes[k], 0);
            }
        }
        QVERIFY(l.link.recovering());
        // Back in step: a trial whose codes arrive only after a quiet line.
        QTRY_VERIFY_WITH_TIMEOUT(l.link.awaitedInput() == 1 && l.port.bytesWaiting() == 0 &&
                                     l.sent().endsWith('1'),
                                 5000);
        l.answerTrial(7);
        QVERIFY(!l.live.codeFresh[1]);
        QTRY_VERIFY(l.freshWhenAsked);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(l.live.codes[k], 7 * k);
    }

    // A trial whose last reply is followed by another is out of step: its
    // codes are dropped and another trial follows.
    void trialFollowedByAByteIsDropped()
    {
        Link l;
        l.link.setTiming(LinkTiming{}.scaled(0.05));
        l.awaitInput(2);
        QTRY_VERIFY(l.link.recovering());
        QTRY_COMPARE(l.link.awaitedInput(), 1);
        l.answerTrial(9);
        l.port.receive(bytes({0x00, 0x2A}));
        QVERIFY(!l.live.codeFresh[1]);
        QTRY_COMPARE(l.link.awaitedInput(), 1);
        QCOMPARE(l.live.codes[1], 0);
        l.answerTrial(3);
        QTRY_VERIFY(l.freshWhenAsked);
        QCOMPARE(l.live.codes[5], 15);
    }

    void noRetryWhenNotPolling()
    {
        Link l, probe; // the probe polls on, and shows when a reply is overdue
        l.link.setTiming(LinkTiming{}.scaled(0.01));
        probe.link.setTiming(LinkTiming{}.scaled(0.01));
        l.link.startPolling();
        l.link.stopPolling();
        probe.link.startPolling();
        QTRY_COMPARE(probe.status, QString("Нет ответа"));
        QCOMPARE(l.sent(), QByteArray("1"));
        QVERIFY(l.status.isEmpty());
    }

    // Start while a reply is awaited sends nothing until that reply is in:
    // it is thrown away, and the chain begins at input 1.
    void startWhilePollingKeepsOneRequestOut()
    {
        Link l;
        l.link.startPolling();
        l.port.receive(bytes({0x00, 0x01}));
        QCOMPARE(l.sent(), QByteArray("12"));
        l.link.startPolling();
        QCOMPARE(l.sent(), QByteArray("12"));
        QCOMPARE(l.link.awaitedInput(), 0);
        l.port.receive(bytes({0x00, 0x63})); // the reply to "2"
        QCOMPARE(l.live.codes[2], 0);
        QTRY_COMPARE(l.sent(), QByteArray("121"));
        QCOMPARE(l.link.awaitedInput(), 1);
    }

    // A request given up may be answered yet: the chain begins with a trial.
    void startWhileAwaitingAReplyThatNeverComes()
    {
        Link l;
        l.link.setTiming(LinkTiming{}.scaled(0.02));
        l.link.startPolling();
        l.link.startPolling();
        QCOMPARE(l.sent(), QByteArray("1"));
        QTRY_COMPARE(l.sent(), QByteArray("11"));
        QCOMPARE(l.link.awaitedInput(), 1);
        QVERIFY(l.link.recovering());
        l.answerTrial(4);
        QCOMPARE(l.live.codes[1], 0);
        QTRY_VERIFY(l.freshWhenAsked);
        QCOMPARE(l.live.codes[1], 4);
        QCOMPARE(l.sent().left(7), QByteArray("1123451"));
    }

    void portErrorsEndTheHandler()
    {
        Link l;
        l.link.startPolling();
        l.port.failNextWrite("Ошибка записи в порт");
        l.port.receive(bytes({0x00, 0x09}));
        QCOMPARE(l.errors.texts, QStringList({"Ошибка записи в порт"}));
        QCOMPARE(l.live.codes[1], 9);
        QCOMPARE(l.link.awaitedInput(), 2); // it may have reached the box

        l.port.failNextRead("Ошибка чтения из порта");
        l.port.receive(bytes({0x00, 0x0A}));
        QCOMPARE(l.errors.texts.last(), QString("Ошибка чтения из порта"));
    }

    void vanishedDeviceIsReportedOnce()
    {
        Link l;
        l.link.startPolling();
        l.port.loseDevice();
        QCOMPARE(l.errors.texts, QStringList({"Ошибка чтения из порта"}));
        QVERIFY(!l.port.isOpen());
    }
};

ORTAVIX_TEST(PollingLinkTest)
#include "polling_link_test.moc"
