// The link against boxes that are slow, late once, lose a byte or a request,
// freeze and then answer every request queued meanwhile, or send byte by
// byte: first over the fake port with a box played in this process, then
// over a real pseudo-terminal with tools/boxsim. Every input answers with its
// own code (100, 200, ... 500), so a reply taken for the wrong input shows at
// once.

#include "core/app_error.h"
#include "core/live_values.h"
#include "device/polling_link.h"
#include "platform/qt_serial_service.h"
#include "platform/serial_errors.h"
#include "support/boxsim_process.h"
#include "support/fake_serial_service.h"
#include "support/recording_error_report.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

int ownCode(int input)
{
    return 100 * input;
}

// What goes wrong with one request, counted from 1 over all inputs.
struct BoxFault {
    enum Kind { DelayReply, DropRequest, DropReply, HalfReply, FailedWrite, Freeze } kind;
    int request;
    int delayMs = 0; // DelayReply: on top of the latency; Freeze: how long
};
using BoxFaults = QList<BoxFault>;

enum class Scenario { Run, StopThenStart, EmulationThenStart };

struct Row {
    Row(int latency = 0, bool bytes = false, BoxFaults f = {}, Scenario s = Scenario::Run)
        : latencyMs(latency), byteByByte(bytes), faults(std::move(f)), scenario(s)
    {
    }
    int latencyMs;
    bool byteByByte;
    BoxFaults faults;
    Scenario scenario;
};

// A serial service that hands everything to another one, except that a
// chosen write fails as a real port's does.
class FailingWrites final : public SerialService
{
public:
    FailingWrites(SerialService &inner, int failingWrite) : m_inner(inner), m_failing(failingWrite)
    {
        connect(&inner, &SerialService::bytesReceived, this, &SerialService::bytesReceived);
        connect(&inner, &SerialService::lineChanged, this, &SerialService::lineChanged);
        connect(&inner, &SerialService::failed, this, &SerialService::failed);
    }
    void open(const QString &name, int baud) override { m_inner.open(name, baud); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    void write(const QByteArray &bytes) override
    {
        if (++m_writes == m_failing)
            throw AppError(serialerror::writeFailed());
        m_inner.write(bytes);
    }
    qint64 bytesWaiting() const override { return m_inner.bytesWaiting(); }
    QByteArray read(qint64 maxBytes) override { return m_inner.read(maxBytes); }
    void discardInput() override { m_inner.discardInput(); }
    QList<SerialPortEntry> ports() const override { return m_inner.ports(); }

private:
    SerialService &m_inner;
    int m_failing;
    int m_writes = 0;
};

// The far end of the fake port: answers each request after the latency, in
// the order asked, a late reply holding back the ones after it. Frozen, it
// holds every request, then answers them one a latency after another.
class PlayedBox final : public QObject
{
public:
    PlayedBox(FakeSerialService &port, const Row &row, double scale)
        : m_port(port), m_latencyMs(int(row.latencyMs * scale)), m_byteByByte(row.byteByByte),
          m_faults(row.faults), m_scale(scale)
    {
        m_clock.start();
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { deliver(); });
        connect(&port, &FakeSerialService::wrote, this, [this](const QByteArray &bytes) {
            for (char byte : bytes)
                if (byte >= '1' && byte <= '5')
                    request(byte - '0');
        });
    }

private:
    struct Out {
        qint64 due;
        QByteArray bytes;
    };

    void request(int input)
    {
        const int number = ++m_requests;
        BoxFault fault{BoxFault::FailedWrite, number}; // the write reached us: no fault
        for (const BoxFault &f : m_faults)
            if (f.request == number && f.kind != BoxFault::FailedWrite)
                fault = f;
        if (fault.kind == BoxFault::DropRequest || fault.kind == BoxFault::DropReply)
            return;
        QByteArray reply;
        reply.append(char(ownCode(input) >> 8)).append(char(ownCode(input) & 0xff));
        if (fault.kind == BoxFault::HalfReply)
            reply.truncate(1);
        const int extra = fault.kind == BoxFault::DelayReply ? int(fault.delayMs * m_scale) : 0;
        const qint64 now = m_clock.elapsed();
        if (fault.kind == BoxFault::Freeze)
            m_frozenUntil = std::max(m_frozenUntil, now + qint64(fault.delayMs * m_scale));
        const bool held = now < m_frozenUntil || now < m_backlogUntil;
        if (held)
            m_lastDue = m_backlogUntil = std::max(m_frozenUntil, m_lastDue) + m_latencyMs;
        else
            m_lastDue = std::max(now + m_latencyMs + extra, m_lastDue);
        if (m_byteByByte)
            for (char byte : reply)
                m_queue.append({m_lastDue, QByteArray(1, byte)});
        else
            m_queue.append({m_lastDue, reply});
        schedule();
    }

    void schedule()
    {
        if (!m_queue.isEmpty())
            m_timer.start(int(std::max<qint64>(0, m_queue.first().due - m_clock.elapsed())));
    }

    // Replies due together arrive in one read, as a driver would hand them
    // over; byte by byte, each byte is a read of its own.
    void deliver()
    {
        QByteArray chunk;
        const qint64 now = m_clock.elapsed();
        while (!m_queue.isEmpty() && m_queue.first().due <= now) {
            chunk += m_queue.takeFirst().bytes;
            if (m_byteByByte)
                break;
        }
        m_port.receive(chunk);
        schedule();
    }

    FakeSerialService &m_port;
    int m_latencyMs;
    bool m_byteByByte;
    BoxFaults m_faults;
    double m_scale;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QList<Out> m_queue;
    qint64 m_lastDue = 0;
    qint64 m_frozenUntil = 0;
    qint64 m_backlogUntil = 0;
    int m_requests = 0;
};

// The options that make tools/boxsim play the row.
QStringList boxsimOptions(const Row &row, double scale)
{
    QStringList options;
    for (int k = 1; k <= 5; ++k)
        options << "--input" << QString("%1=fixed:%2").arg(k).arg(ownCode(k));
    options << "--latency-ms" << QString::number(int(row.latencyMs * scale));
    if (row.byteByByte)
        options << "--split-gap-ms"
                << "0";
    for (const BoxFault &f : row.faults) {
        const QString n = QString::number(f.request);
        switch (f.kind) {
        case BoxFault::DelayReply:
            options << "--delay-once" << n + ':' + QString::number(int(f.delayMs * scale));
            break;
        case BoxFault::DropRequest: options << "--drop-request" << n; break;
        case BoxFault::DropReply: options << "--drop-reply" << n; break;
        case BoxFault::HalfReply: options << "--half-reply" << n; break;
        case BoxFault::Freeze:
            options << "--freeze" << n + ':' + QString::number(int(f.delayMs * scale));
            break;
        case BoxFault::FailedWrite: break;
        }
    }
    return options;
}

int failingWrite(const Row &row)
{
    for (const BoxFault &f : row.faults)
        if (f.kind == BoxFault::FailedWrite)
            return f.request;
    return 0;
}

// The link on a port, watched: the statuses it showed, the replies it took,
// and whether any input ever held another input's code.
struct Watched {
    LiveValues live;
    QTimer acquisition, emulation;
    RecordingErrorReport errors;
    FailingWrites port;
    PollingLink link;
    QStringList statuses;
    int replies = 0;
    int repliesAtLastOverdue = 0;
    QString wrongCode;

    Watched(SerialService &inner, const Row &row, double scale)
        : port(inner, failingWrite(row)), link(live, port, acquisition, emulation, errors)
    {
        acquisition.setInterval(3600000);
        emulation.setInterval(3600000);
        link.setTiming(LinkTiming{}.scaled(scale));
        QObject::connect(&link, &PollingLink::statusChanged, &link, [this](const QString &s) {
            if (s == PollingLink::Exchanging)
                ++replies;
            if (s == PollingLink::NoReply)
                repliesAtLastOverdue = replies;
            if (statuses.isEmpty() || statuses.last() != s)
                statuses << s;
        });
        // Connected after the link's own handler: sees each reply as stored.
        QObject::connect(&port, &SerialService::bytesReceived, &link, [this] { checkCodes(); });
    }

    void checkCodes()
    {
        for (int k = 1; k <= 5; ++k) {
            if (live.codes[k] != 0 && live.codes[k] != ownCode(k) && wrongCode.isEmpty())
                wrongCode = QString("input %1 held %2").arg(k).arg(live.codes[k]);
            if (link.recovering() && live.codeFresh[k] && wrongCode.isEmpty())
                wrongCode = QString("input %1 counted as read out of step").arg(k);
        }
    }
    bool allOwn() const
    {
        for (int k = 1; k <= 5; ++k)
            if (live.codes[k] != ownCode(k))
                return false;
        return true;
    }
    // Every input has its own code and the chain has gone round since the
    // last overdue reply.
    bool settled() const
    {
        return allOwn() && replies - repliesAtLastOverdue >= 7 &&
               statuses.last() == PollingLink::Exchanging;
    }
};

void addRows()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QStringList>("statuses");
    const QStringList clean{PollingLink::Exchanging};
    const QStringList recovered{PollingLink::Exchanging, PollingLink::NoReply,
                                PollingLink::Exchanging};
    const QStringList slowFromTheStart{PollingLink::NoReply, PollingLink::Exchanging};
    using F = BoxFault;
    // clang-format off
    QTest::newRow("prompt box")                << Row{} << clean;
    QTest::newRow("prompt, byte by byte")      << Row{0, true} << clean;
    QTest::newRow("late once past the re-send") << Row{0, false, {{F::DelayReply, 3, 1300}}} << recovered;
    QTest::newRow("late once, byte by byte")   << Row{0, true, {{F::DelayReply, 3, 1300}}} << recovered;
    QTest::newRow("always 1.5 s late")         << Row{1500} << slowFromTheStart;
    QTest::newRow("always 3 s late")           << Row{3000} << slowFromTheStart;
    QTest::newRow("always 1.5 s, byte by byte") << Row{1500, true} << slowFromTheStart;
    QTest::newRow("request lost")              << Row{0, false, {{F::DropRequest, 3}}} << recovered;
    QTest::newRow("reply lost")                << Row{0, false, {{F::DropReply, 3}}} << recovered;
    QTest::newRow("reply lost, byte by byte")  << Row{0, true, {{F::DropReply, 3}}} << recovered;
    QTest::newRow("half a reply, then silence") << Row{0, false, {{F::HalfReply, 3}}} << recovered;
    QTest::newRow("half a reply, byte by byte") << Row{0, true, {{F::HalfReply, 3}}} << recovered;
    QTest::newRow("write fails")               << Row{0, false, {{F::FailedWrite, 3}}} << recovered;
    QTest::newRow("frozen 3 s, then its backlog at once") << Row{0, false, {{F::Freeze, 3, 3000}}} << recovered;
    QTest::newRow("frozen 3 s, 400 ms replies byte by byte")
        << Row{400, true, {{F::Freeze, 3, 3000}}} << recovered;
    QTest::newRow("frozen 10 s, 200 ms replies") << Row{200, false, {{F::Freeze, 3, 10000}}} << recovered;
    QTest::newRow("Stop with a reply on its way, Start")
        << Row{300, false, {}, Scenario::StopThenStart} << clean;
    QTest::newRow("emulation with a reply on its way, Start")
        << Row{300, false, {}, Scenario::EmulationThenStart} << clean;
    QTest::newRow("Stop, Start, byte by byte")
        << Row{300, true, {}, Scenario::StopThenStart} << clean;
    // clang-format on
}

// Runs the row's scenario to its end: every input holding its own code.
void play(Watched &w, const Row &row, const QStringList &statuses, int timeoutMs)
{
    w.link.startPolling();
    if (row.scenario != Scenario::Run) {
        // Once every input has been read, a request is always out.
        QTRY_VERIFY_WITH_TIMEOUT(w.allOwn(), timeoutMs);
        if (row.scenario == Scenario::StopThenStart) {
            w.link.stopPolling();
        } else {
            w.acquisition.stop(); // what switching emulation on does to the link
            w.emulation.start();
        }
        w.replies = 0;
        w.link.startPolling();
        QVERIFY(!w.emulation.isActive());
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.settled() || !w.wrongCode.isEmpty(), timeoutMs);
    QVERIFY2(w.wrongCode.isEmpty(), qPrintable(w.wrongCode));
    QCOMPARE(w.statuses, statuses);
    if (failingWrite(row) != 0)
        QCOMPARE(w.errors.texts, QStringList{"Ошибка записи в порт"});
    else
        QCOMPARE(w.errors.texts, QStringList());
}

} // namespace

Q_DECLARE_METATYPE(Row)

class LinkTimingTest : public QObject
{
    Q_OBJECT
private slots:
    // The box's and the link's times are both a quarter of the real ones.
    void overFakePort_data() { addRows(); }
    void overFakePort()
    {
        QFETCH(Row, row);
        QFETCH(QStringList, statuses);
        constexpr double scale = 0.25;
        FakeSerialService port;
        PlayedBox box(port, row, scale);
        port.open("COM2", 9600);
        Watched w(port, row, scale);
        play(w, row, statuses, 30000);
    }

    // At half the real times: the box is a separate process on a real
    // terminal, so its time is the machine's.
    void overPseudoTerminal_data() { addRows(); }
    void overPseudoTerminal()
    {
        QFETCH(Row, row);
        QFETCH(QStringList, statuses);
        constexpr double scale = 0.5;
        BoxSimProcess box(boxsimOptions(row, scale));
        const QString path = box.start();
        QVERIFY2(!path.isEmpty(), qPrintable(box.failure()));
        QtSerialService port;
        port.open(path, 9600);
        Watched w(port, row, scale);
        play(w, row, statuses, 60000);
    }
};

ORTAVIX_TEST(LinkTimingTest)
#include "link_timing_test.moc"
