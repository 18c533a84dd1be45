// Hostile clients against `ortavix --headless --http` on a simulated box:
// whatever they do, the service's memory stays near its idle figure, a
// client on another address is answered, and a line is logged every second.

#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "http_service_process.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

constexpr int Connections = 64;
constexpr int AttackMs = 8000;
constexpr qint64 MostGrowthKb = 20 * 1024;

// AddressSanitizer keeps freed memory in quarantine and pads every block, so
// the service's resident size says nothing about its own use there; the
// other checks still run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentSizeMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ResidentSizeMeaningful = false;
#else
constexpr bool ResidentSizeMeaningful = true;
#endif
#else
constexpr bool ResidentSizeMeaningful = true;
#endif
const QByteArray BigDay = "2001-02-05";

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A whole day, a line a second: the file ortavix writes, 6.8 MB.
QByteArray wholeDayFile()
{
    QStringList lines = detailHeaderLines(QDate(2001, 2, 5));
    for (int s = 86399; s >= 0; --s)
        lines << detailDataLine({QTime(0, 0).addSecs(s).toString("hh:mm:ss"), "1,2345", "2,3456",
                                 "3,4567", "4,5678", "5,6789", "0", "1", "0", "1", "0", "1"});
    return encodeCrLfLines(lines);
}

enum class Attack { Idle, PushBytes, CsvUnread, ChartUnread, ReadSlowly, Reconnect };

// One hostile connection from `from`, doing as `attack` says until destroyed.
class HostileClient : public QObject
{
public:
    HostileClient(Attack attack, const QHostAddress &from, quint16 port)
        : m_attack(attack), m_from(from), m_port(port)
    {
        connect(&m_socket, &QTcpSocket::connected, this, &HostileClient::begin);
        connect(&m_socket, &QTcpSocket::bytesWritten, this, &HostileClient::push);
        if (attack == Attack::Reconnect)
            connect(&m_socket, &QTcpSocket::disconnected, this, &HostileClient::open,
                    Qt::QueuedConnection);
        if (attack == Attack::ReadSlowly) {
            connect(&m_slowly, &QTimer::timeout, this, [this] { m_socket.read(1); });
            m_slowly.start(1000);
        }
        // Never reading: Qt takes no more from the system than this.
        m_socket.setReadBufferSize(1);
        open();
    }

private:
    void open()
    {
        m_socket.abort();
        m_socket.bind(m_from);
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    }
    void begin()
    {
        switch (m_attack) {
        case Attack::Idle:
        case Attack::Reconnect: return;
        case Attack::ChartUnread:
            // The largest picture the page asks for.
            for (int i = 0; i < 4; ++i)
                m_socket.write("GET /chart.png?date=" + BigDay +
                               "&width=2000&height=800 HTTP/1.1\r\nHost: localhost\r\n\r\n");
            return;
        case Attack::PushBytes:
        case Attack::CsvUnread:
        case Attack::ReadSlowly:
            m_socket.write("GET /api/day.csv?date=" + BigDay +
                           " HTTP/1.1\r\nHost: localhost\r\n\r\n");
            push();
            return;
        }
    }
    void push()
    {
        // Bytes without end, as fast as the system takes them.
        if (m_attack == Attack::PushBytes && m_socket.bytesToWrite() < 65536)
            m_socket.write(QByteArray(65536, 'x'));
    }

    Attack m_attack;
    QHostAddress m_from;
    quint16 m_port;
    QTcpSocket m_socket;
    QTimer m_slowly;
};

} // namespace

class HttpHostileTest : public QObject
{
    Q_OBJECT
private slots:
    void holdsWhateverClientsDo_data()
    {
        QTest::addColumn<int>("attackNumber");
        QTest::newRow("idle") << int(Attack::Idle);
        QTest::newRow("pushing bytes") << int(Attack::PushBytes);
        QTest::newRow("a day's CSV, never read") << int(Attack::CsvUnread);
        QTest::newRow("pictures, never read") << int(Attack::ChartUnread);
        QTest::newRow("a day's CSV, a byte a second") << int(Attack::ReadSlowly);
        QTest::newRow("reconnecting in a loop") << int(Attack::Reconnect);
    }
    void holdsWhateverClientsDo()
    {
        QFETCH(int, attackNumber);
        const auto attack = Attack(attackNumber);
        // One service for all rows: started on the first, its idle memory
        // taken once it has answered each kind of request.
        static std::unique_ptr<BoxSimProcess> box;
        static std::unique_ptr<FixedBoxService> service;
        static quint16 port = 0;
        static qint64 idleKb = 0;
        const QHostAddress other(QStringLiteral("127.0.0.2"));
        if (!service) {
            box = std::make_unique<BoxSimProcess>(fixedBoxCodes);
            QVERIFY2(!box->start().isEmpty(), qPrintable(box->failure()));
            service = std::make_unique<FixedBoxService>();
            QFile day(QDir(service->dir()).filePath("Детализация_02.05.01.txt"));
            QVERIFY(day.open(QIODevice::WriteOnly));
            day.write(wholeDayFile());
            day.close();
            port = service->startServing(*box, {});
            QVERIFY2(port != 0, qPrintable(service->errors()));
            QTRY_VERIFY_WITH_TIMEOUT(service->loggedTimes().size() >= 2, 15000);
            const HttpAnswer csv = askGet(port, "/api/day.csv?date=" + BigDay);
            QCOMPARE(csv.status, 200);
            QCOMPARE(csv.body.count('\n'), 1 + 86400);
            QVERIFY(csv.body.contains("\n2001-02-05T00:00:00,1.2345,2.3456,3.4567,4.5678,5.6789,"
                                      "0,1,0,1,0,1\n2001-02-05T00:00:01,"));
            QCOMPARE(askGet(port, "/chart.png?date=" + BigDay + "&width=2000&height=800").status,
                     200);
            QCOMPARE(askGet(port, "/api/now").status, 200);
            idleKb = residentKb(service->processId());
            QVERIFY(idleKb > 0);
        }

        std::vector<std::unique_ptr<HostileClient>> clients;
        // From three addresses, so that most of them get in.
        for (int i = 0; i < Connections; ++i)
            clients.push_back(std::make_unique<HostileClient>(
                attack, QHostAddress(QStringLiteral("127.0.0.%1").arg(i % 3 == 0 ? 1 : 2 + i % 3)),
                port));
        const QTime from = QTime::currentTime();
        QElapsedTimer attackTime;
        attackTime.start();
        qint64 mostKb = 0;
        int answered = 0;
        while (attackTime.elapsed() < AttackMs) {
            QTest::qWait(500); // the clients run meanwhile
            mostKb = std::max(mostKb, residentKb(service->processId()));
            const HttpAnswer now = askGet(port, "/api/now", {}, other);
            QVERIFY2(
                now.status == 200,
                qPrintable(
                    QStringLiteral("no answer to /api/now after %1 ms").arg(attackTime.elapsed())));
            ++answered;
        }
        const QTime to = QTime::currentTime();
        clients.clear();
        qInfo("idle %lld kB, at most %lld kB under attack; %d answers to another address", idleKb,
              mostKb, answered);
        QVERIFY2(!ResidentSizeMeaningful || mostKb - idleKb <= MostGrowthKb,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(mostKb - idleKb)));
        if (from > to)
            QSKIP("midnight passed");
        // A line for every second of it.
        QTRY_VERIFY_WITH_TIMEOUT(service->loggedTimes().last() >= to, 15000);
        const QList<QTime> times = service->loggedTimes();
        for (QTime t = from.addSecs(1); t < to.addSecs(-1); t = t.addSecs(1))
            QVERIFY2(times.contains(QTime(t.hour(), t.minute(), t.second())),
                     qPrintable("no line at " + t.toString()));
        if (QByteArray(QTest::currentDataTag()) == "reconnecting in a loop") {
            service.reset();
            box.reset();
        }
    }
};

ORTAVIX_TEST(HttpHostileTest)
#include "http_hostile_test.moc"
