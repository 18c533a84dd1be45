// Fifty clients ask as fast as they can for 30 s, on loopback: every request
// is answered, and the service meanwhile polls every input in order, with
// no reply late, and logs every second.

#include "http_service_process.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Fifty sockets put the service under load from the test's own thread while the simulated box
// records what it is asked. Each client sends its next request only from the handler that took in
// the previous answer, so the load runs as long as the event loop does. A shared stop flag ends
// it, and the answers still due are awaited before the totals are read. The test then checks the
// box's record, the service's metrics and the day's CSV over the span between two clock readings
// taken from the service itself.
constexpr int Clients = 50;
constexpr int LoadMs = 30000;
constexpr qint64 MostRequests = 5'000'000; // the count's bound beside the time's

// One keep-alive client asking /api/now and /metrics in turn, the next as
// soon as the last is answered.
class LoadClient : public QObject
{
public:
    // The flag is held by reference, so the caller's bool must outlive the client. Binding comes
    // before connecting, as it fixes the source address the server sees.
    LoadClient(quint16 port, const QHostAddress &from, const bool &stop) : m_stop(stop)
    {
        m_socket.bind(from);
        connect(&m_socket, &QTcpSocket::connected, this, &LoadClient::ask);
        connect(&m_socket, &QTcpSocket::readyRead, this, &LoadClient::take);
        // A connection lost during the load counts as a failure; after the stop it is expected.
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            if (!m_stop)
                ++failed;
        });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    qint64 answered = 0;
    qint64 failed = 0;
    bool busy() const { return m_waiting; }

private:
    // The parity of the answered count picks the path: 0 asks /api/now, 1 asks /metrics. A failed
    // answer leaves the count alone, so the same path is asked again.
    void ask()
    {
        if (m_stop)
            return;
        m_waiting = true;
        m_socket.write((answered % 2 ? "GET /metrics" : "GET /api/now") +
                       QByteArray(" HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    }
    // One read may bring part of an answer, so bytes gather in the buffer until a whole one is
    // there.
    void take()
    {
        m_buffer += m_socket.readAll();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const qsizetype at = m_buffer.indexOf("Content-Length: ");
            // The 16 skips "Content-Length: " itself, leaving the digits up to the line's end.
            const qsizetype length =
                m_buffer.mid(at + 16, m_buffer.indexOf("\r\n", at) - at - 16).toLongLong();
            // With the blank line found at 120 and a length of 300, the answer is whole at 424
            // bytes.
            if (m_buffer.size() < end + 4 + length)
                return;
            if (m_buffer.startsWith("HTTP/1.1 200 ") && length > 0)
                ++answered;
            else
                ++failed;
            m_buffer.remove(0, end + 4 + length);
            // Cleared before asking again: once stopped, ask() returns early and the client stays
            // idle.
            m_waiting = false;
            ask();
        }
    }

    const bool &m_stop;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_waiting = false;
};

QJsonObject now(quint16 port)
{
    return QJsonDocument::fromJson(askGet(port, "/api/now").body).object();
}

// The space after the name keeps a longer name with the same beginning from matching. A missing
// series gives -1, which fails a comparison with zero instead of passing for it.
double metric(quint16 port, const QByteArray &series)
{
    for (const QByteArray &line : askGet(port, "/metrics").body.split('\n'))
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1).toDouble();
    return -1;
}

} // namespace

class HttpLoadTest : public QObject
{
    Q_OBJECT
private slots:
    void fiftyClientsHoldNothingUp()
    {
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        FixedBoxService service;
        const quint16 port = service.startServing(box, {"--log-every", "1"});
        QVERIFY2(port != 0, qPrintable(service.errors()));
        QTRY_VERIFY_WITH_TIMEOUT(metric(port, "ortavix_log_lines_total") >= 1, 15000);
        const QString from = now(port)["time"].toString();
        // Marks where the record stands now, so that requests made during startup stay out of the
        // order check.
        const qsizetype sentBefore = box.received().size();

        // Declared before the clients, which refer to it, and so destroyed after them.
        bool stop = false;
        std::vector<std::unique_ptr<LoadClient>> clients;
        for (int i = 0; i < Clients; ++i)
            // From four addresses: the server takes at most 16 from each.
            clients.push_back(std::make_unique<LoadClient>(
                port, QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + i % 4)), stop));
        QElapsedTimer load;
        load.start();
        const auto total = [&clients](qint64 LoadClient::*count) {
            qint64 sum = 0;
            for (const auto &c : clients)
                sum += (*c).*count;
            return sum;
        };
        // Waiting here runs the event loop, and with it the clients. The 5 s on top leave room for
        // a late check of the condition.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return load.elapsed() >= LoadMs || total(&LoadClient::answered) >= MostRequests;
            },
            LoadMs + 5000));
        // Stop first, then drain: no client asks again, so the totals are final once none is
        // waiting.
        stop = true;
        QTRY_VERIFY_WITH_TIMEOUT(
            std::none_of(clients.begin(), clients.end(), [](const auto &c) { return c->busy(); }),
            15000);
        const qint64 answered = total(&LoadClient::answered);
        qInfo("%lld requests answered in %lld ms", answered, load.elapsed());
        QCOMPARE(total(&LoadClient::failed), 0);
        QVERIFY(answered > Clients * 10);
        clients.clear();
        const QString to = now(port)["time"].toString();

        QCOMPARE(metric(port, "ortavix_late_replies_total"), 0.0);
        // Every request to the box in order, 1 to 5, again and again.
        QByteArray requests;
        for (char c : box.received().mid(sentBefore))
            if (c >= '1' && c <= '5')
                requests += c;
        // 5 x 30 x 5 = 750 requests, which is 150 cycles of five inputs, or five cycles a second.
        QVERIFY(requests.size() > 5 * (LoadMs / 1000) * 5); // a cycle at most every 100 ms
        // The slice may begin in the middle of a cycle: in "45123" the check starts from the 1.
        const qsizetype first = requests.indexOf('1');
        for (qsizetype i = first + 1; i < requests.size(); ++i)
            QVERIFY2(requests[i] == (requests[i - 1] == '5' ? '1' : requests[i - 1] + 1),
                     qPrintable(QStringLiteral("request %1 out of order").arg(i)));
        // A line for every second of it.
        if (from.left(10) != to.left(10))
            QSKIP("the day changed during the load");
        const QByteArray csv = askGet(port, "/api/day.csv?from=" + from.mid(11).toUtf8() +
                                                "&to=" + to.mid(11).toUtf8())
                                   .body;
        // Trimming drops the last newline, which would otherwise give an empty row; mid(1) skips
        // the header.
        const QList<QByteArray> rows = csv.trimmed().split('\n').mid(1);
        const qint64 seconds =
            QTime::fromString(from.mid(11)).secsTo(QTime::fromString(to.mid(11)));
        QVERIFY2(rows.size() >= seconds, csv.right(2000).constData());
        // A repeated second gives 0 and a skipped one gives 2, so either fails.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QTime a = QTime::fromString(QString::fromLatin1(rows[i - 1].mid(11, 8)));
            const QTime b = QTime::fromString(QString::fromLatin1(rows[i].mid(11, 8)));
            QVERIFY2(a.secsTo(b) == 1, rows[i].constData());
        }
    }
};

ORTAVIX_TEST(HttpLoadTest)
#include "http_load_test.moc"
