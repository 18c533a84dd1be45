// The link's cycle time: first over the fake port, the test answering for the
// box, then against tools/boxsim on a pseudo-terminal, whose log gives the
// time each request arrived. Every input answers with its own code (100, 200,
// ... 500), so a reply taken for the wrong input shows.

#include "core/live_values.h"
#include "device/polling_link.h"
#include "platform/qt_serial_service.h"
#include "support/boxsim_process.h"
#include "support/fake_serial_service.h"
#include "support/recording_error_report.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

int ownCode(int input)
{
    return 100 * input;
}

QByteArray reply(int code)
{
    return QByteArray(1, char(code >> 8)) + char(code & 0xff);
}

// The link on a port; its ticks only say whether replies are taken, so they
// are kept from firing.
struct LinkOn {
    LiveValues live;
    QTimer acquisition, emulation;
    RecordingErrorReport errors;
    PollingLink link;

    LinkOn(SerialService &port, int cycleMs) : link(live, port, acquisition, emulation, errors)
    {
        acquisition.setInterval(3600000);
        emulation.setInterval(3600000);
        link.setCycleMs(cycleMs);
    }
    bool allOwn() const
    {
        for (int k = 1; k <= 5; ++k)
            if (live.codes[k] != ownCode(k))
                return false;
        return true;
    }
};

struct FakeLink {
    FakeSerialService port;
    LinkOn on;

    explicit FakeLink(int cycleMs) : on(port, cycleMs) { port.open("COM2", 9600); }
    QByteArray sent() const { return port.written; }
    void answer(int input) { port.receive(reply(ownCode(input))); }
    void answerUpTo(int last)
    {
        for (int k = 1; k <= last; ++k)
            answer(k);
    }
};

// A link of its own goes once round the inputs with this cycle time; true
// once its input 1 has gone out again. A link whose input 1 went out before
// the call has by then waited out a cycle of that length.
bool cyclePassed(int cycleMs)
{
    FakeLink probe(cycleMs);
    probe.on.link.startPolling();
    probe.answerUpTo(5);
    return QTest::qWaitFor([&] { return probe.sent() == "123451"; }, cycleMs + 10000);
}

// What tools/boxsim received, with the millisecond it arrived.
struct Arrival {
    qint64 ms;
    char byte;
};

QList<Arrival> arrivals(const BoxSimProcess &box)
{
    QFile file(box.logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    text.truncate(text.lastIndexOf('\n') + 1); // a line being written is left out
    QList<Arrival> out;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2)
            out.append({fields[0].toLongLong(), char(fields[1].toUInt(nullptr, 16))});
    }
    return out;
}

QList<qint64> inputOneTimes(const QList<Arrival> &received)
{
    QList<qint64> times;
    for (const Arrival &a : received)
        if (a.byte == '1')
            times.append(a.ms);
    return times;
}

// The requests in their one order, 1..5 and round again.
bool inOrder(const QByteArray &requests)
{
    return requests == QByteArray("12345").repeated(requests.size() / 5 + 1).left(requests.size());
}

// The link on tools/boxsim, each input answering with its own code.
struct BoxLink {
    BoxSimProcess box;
    QtSerialService port;
    LinkOn on;

    BoxLink(int cycleMs, const QStringList &boxOptions)
        : box(ownCodeOptions() + boxOptions), on(port, cycleMs)
    {
    }
    static QStringList ownCodeOptions()
    {
        QStringList options;
        for (int k = 1; k <= 5; ++k)
            options << "--input" << QString("%1=fixed:%2").arg(k).arg(ownCode(k));
        return options;
    }
    // Empty when the port is open on the box; else why not.
    QString open()
    {
        const QString path = box.start();
        if (path.isEmpty())
            return box.failure();
        port.open(path, 9600);
        return port.isOpen() ? QString() : QString("port not open");
    }
};

// What befalls a link waiting for its next cycle.
enum class During {
    Stop,
    SwitchOffAndClose,
    PortLostAndReopened,
    Emulation,
    Start,
    LongerCycle,
    NoCycle
};

// The box's log stamps an arrival once the box has woken to read it; a late
// wake-up before one request shortens the gap after it by that much.
constexpr qint64 WakeUpMs = 20;

} // namespace

Q_DECLARE_METATYPE(During)

class LinkPaceTest : public QObject
{
    Q_OBJECT
private slots:
    // Input 1 waits for its cycle. Bytes that arrive while no request is out
    // are thrown away, and the link is out of step until a trial has passed.
    void inputOneWaitsForItsCycle()
    {
        FakeLink l(100);
        QCOMPARE(l.on.link.cycleMs(), 100);
        QElapsedTimer clock;
        clock.start();
        l.on.link.startPolling();
        l.answerUpTo(5);
        QVERIFY(l.on.allOwn());
        QCOMPARE(l.sent(), QByteArray("12345"));
        QCOMPARE(l.on.link.awaitedInput(), 0);

        QTRY_COMPARE(l.sent(), QByteArray("123451"));
        QVERIFY2(clock.elapsed() >= 99, "the link counts whole milliseconds");
        QCOMPARE(l.on.link.awaitedInput(), 1);
        l.port.receive(reply(42));
        QCOMPARE(l.on.live.codes[1], 42);
        QCOMPARE(l.sent(), QByteArray("1234512"));
        for (int k = 2; k <= 5; ++k)
            l.answer(k);
        QCOMPARE(l.on.link.awaitedInput(), 0);

        l.port.receive(reply(99));
        QCOMPARE(l.port.bytesWaiting(), 0);
        QVERIFY(l.on.link.recovering());
        QVERIFY(!l.on.live.codeFresh[1]);
        QCOMPARE(l.on.live.codes[1], 42);
        QTRY_COMPARE(l.sent(), QByteArray("12345123451"));
        l.answerUpTo(5);
        QVERIFY(!l.on.live.codeFresh[1]);
        QTRY_VERIFY(!l.on.link.recovering());
        QVERIFY(l.on.allOwn() && l.on.live.codeFresh[1]);
        // The trial took longer than a cycle: input 1 goes on at once.
        QCOMPARE(l.sent(), QByteArray("1234512345123451"));
    }

    void cycleThatTookLongerGoesOnAtOnce()
    {
        FakeLink l(50);
        l.on.link.startPolling();
        l.answerUpTo(4);
        QVERIFY(cyclePassed(50));
        l.answer(5);
        QCOMPARE(l.sent(), QByteArray("123451"));
        QCOMPARE(l.on.link.awaitedInput(), 1);
    }

    // What happens during a wait for the next cycle, and what has gone out
    // by the time that cycle was due.
    void cycleWaitEnds_data()
    {
        QTest::addColumn<During>("event");
        QTest::addColumn<QByteArray>("sent");
        // clang-format off
        QTest::newRow("Stop")                           << During::Stop                  << QByteArray("12345");
        QTest::newRow("switched off and closed")        << During::SwitchOffAndClose     << QByteArray("12345abcdef");
        QTest::newRow("device lost, port opened again") << During::PortLostAndReopened   << QByteArray("12345");
        QTest::newRow("emulation")                      << During::Emulation             << QByteArray("12345");
        // Start begins at input 1 once the line is quiet, with no second one.
        QTest::newRow("Start")                          << During::Start                 << QByteArray("123451");
        QTest::newRow("longer cycle time")              << During::LongerCycle           << QByteArray("12345");
        QTest::newRow("no cycle time")                  << During::NoCycle               << QByteArray("123451");
        // clang-format on
    }
    void cycleWaitEnds()
    {
        QFETCH(During, event);
        QFETCH(QByteArray, sent);
        constexpr int cycleMs = 300; // longer than the quiet line Start waits for
        FakeLink l(cycleMs);
        l.on.link.startPolling();
        l.answerUpTo(5);
        QCOMPARE(l.sent(), QByteArray("12345"));
        switch (event) {
        case During::Stop: l.on.link.stopPolling(); break;
        case During::SwitchOffAndClose: l.on.link.switchOffAndClose(); break;
        case During::PortLostAndReopened:
            l.port.loseDevice();
            l.port.open("COM2", 9600);
            break;
        case During::Emulation: // what switching emulation on does to the link
            l.on.acquisition.stop();
            l.on.emulation.start();
            break;
        case During::Start: l.on.link.startPolling(); break;
        case During::LongerCycle: l.on.link.setCycleMs(60000); break;
        case During::NoCycle: l.on.link.setCycleMs(0); break;
        }
        QVERIFY(cyclePassed(cycleMs));
        QCOMPARE(l.sent(), sent);
    }

    // Each row goes round eleven times: ten whole cycles between the first
    // and the last input 1.
    void cyclesOverTheBox_data()
    {
        QTest::addColumn<int>("cycleMs");
        QTest::addColumn<QStringList>("boxOptions");
        QTest::addColumn<qint64>("tenCyclesWithinMs"); // -1: no limit
        const QStringList split{"--split-gap-ms", "3"};
        // clang-format off
        QTest::newRow("as fast as the box answers")  << 0   << QStringList() << qint64(1000);
        QTest::newRow("every 200 ms")                << 200 << QStringList() << qint64(-1);
        QTest::newRow("every 200 ms, split replies") << 200 << split         << qint64(-1);
        // clang-format on
    }
    void cyclesOverTheBox()
    {
        QFETCH(int, cycleMs);
        QFETCH(QStringList, boxOptions);
        QFETCH(qint64, tenCyclesWithinMs);
        BoxLink b(cycleMs, boxOptions);
        const QString failure = b.open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        b.on.link.startPolling();
        QTRY_VERIFY_WITH_TIMEOUT(b.box.received().count('1') >= 11, 10 * cycleMs + 10000);
        b.on.link.stopPolling();
        QVERIFY(b.on.allOwn());
        QCOMPARE(b.on.errors.texts, QStringList());

        const QList<Arrival> received = arrivals(b.box);
        QByteArray requests;
        for (const Arrival &a : received)
            requests.append(a.byte);
        QVERIFY2(inOrder(requests), requests.constData());
        const QList<qint64> ones = inputOneTimes(received);
        for (qsizetype i = 1; i < ones.size(); ++i)
            QVERIFY2(ones[i] - ones[i - 1] >= cycleMs - WakeUpMs,
                     qPrintable(QString("input 1 at %1 and %2 ms").arg(ones[i - 1]).arg(ones[i])));
        if (tenCyclesWithinMs >= 0)
            QVERIFY2(ones[10] - ones[0] < tenCyclesWithinMs,
                     qPrintable(QString("ten cycles took %1 ms").arg(ones[10] - ones[0])));
    }

    void stopDuringACycleWaitSendsNothingMore()
    {
        constexpr int cycleMs = 300;
        BoxLink b(cycleMs, {});
        const QString failure = b.open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        b.on.link.startPolling();
        QTRY_VERIFY_WITH_TIMEOUT(b.on.allOwn() && b.on.link.awaitedInput() == 0, 10000);
        b.on.link.stopPolling();
        // The box logs a request before it answers it: all are in.
        const QByteArray atStop = b.box.received();
        QVERIFY2(atStop.endsWith('5') && inOrder(atStop), atStop.constData());
        // A longer cycle gives a request that went out anyway time to be logged.
        QVERIFY(cyclePassed(cycleMs + 100));
        QCOMPARE(b.box.received(), atStop);

        // Start again: one input 1, and the round goes on in order.
        b.on.link.startPolling();
        QTRY_VERIFY_WITH_TIMEOUT(b.box.received().size() >= atStop.size() + 7, 10000);
        b.on.link.stopPolling();
        const QByteArray requests = b.box.received();
        QVERIFY2(inOrder(requests), requests.constData());
        QVERIFY(b.on.allOwn());
    }
};

ORTAVIX_TEST(LinkPaceTest)
#include "link_pace_test.moc"
