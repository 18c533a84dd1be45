// The box goes silent and comes back while `ortavix --headless` publishes
// to MQTT and serves HTTP, scraped by Prometheus: what went out while the
// readings were not live, and what comes back with them.

#include "broker_process.h"
#include "http_service_process.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <csignal>

namespace {

// Upper limit for each wait on another process, not a fixed delay: the QTRY_ macros poll and go on
// as soon as their condition holds, so raising it slows only failing runs.
constexpr int WaitMs = 20000;

// Debian's prometheus on a loopback port, scraping one target every second,
// with its storage in a temporary directory.
class PrometheusProcess
{
public:
    // True is returned only once Prometheus has answered 200 on its readiness page. False covers a
    // port or config file that could not be had, a process that exited, and the deadline passing.
    bool start(quint16 target)
    {
        QTcpServer probe; // a port nobody listens on now
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        // With no port given, listen() lets the system pick a free one. The number is kept for
        // query(), and the probe must be closed before Prometheus can bind the same port.
        m_port = probe.serverPort();
        probe.close();
        QFile config(m_dir.filePath("prometheus.yml"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                     "scrape_configs:\n  - job_name: ortavix\n    static_configs:\n"
                     "      - targets: ['127.0.0.1:" +
                     QByteArray::number(target) + "']\n");
        // Closing flushes the buffered text, so the child process reads a complete config.
        config.close();
        // Merged channels let output() return the standard error text too.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStandardPaths::findExecutable("prometheus"),
                        {"--config.file=" + config.fileName(),
                         "--storage.tsdb.path=" + m_dir.filePath("data"),
                         QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port)});
        const QDeadlineTimer deadline(WaitMs);
        // An early exit ends the loop at once instead of using up the whole deadline.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            if (askGet(m_port, "/-/ready", {}).status == 200)
                return true;
            // Paces the requests: it returns after 200 ms, or sooner when the process prints
            // something.
            m_process.waitForReadyRead(200);
        }
        return false;
    }
    ~PrometheusProcess()
    {
        // A polite stop first, then a forced one after ten seconds. The last wait makes sure the
        // process has ended before m_dir, destroyed after m_process, deletes the storage.
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    // Reading drains the buffer, so a second call returns only what was printed since.
    QString output() { return QString::fromUtf8(m_process.readAll()); }
    // The series an instant query finds now.
    QJsonArray query(const QByteArray &promql)
    {
        // Selectors such as {channel="1"} hold braces and quotes, which must be percent-encoded in
        // a URL.
        const HttpAnswer a = askGet(m_port, "/api/v1/query?query=" + QUrl::toPercentEncoding(promql));
        return QJsonDocument::fromJson(a.body)["data"]["result"].toArray();
    }

private:
    // Declared before m_process, so it is destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// The value of the one series a query found, as Prometheus writes it.
QString onlyValue(const QJsonArray &result)
{
    // An instant query gives each value as a pair of timestamp and text, hence at(1). Any other
    // number of series becomes a text such as "(0 series)", which then shows up in the failed
    // comparison.
    return result.size() == 1 ? result.first().toObject()["value"].toArray().at(1).toString()
                              : QStringLiteral("(%1 series)").arg(result.size());
}

// The placeholder lets a poll compare before the first message has come.
QByteArray payload(const std::optional<Subscriber::Message> &m)
{
    return m ? m->payload : QByteArray("(none)");
}

// Each call is a new request, so fields that must agree with one another are read from one
// returned object, as the test does with `silent`.
QJsonObject now(quint16 port)
{
    return QJsonDocument::fromJson(askGet(port, "/api/now").body).object();
}

// The topics of the messages between the last `topic` message with `from`
// and the `to` after it; none when there is no such span.
std::optional<QStringList> topicsBetween(const QList<Subscriber::Message> &messages,
                                         const QString &topic, const QByteArray &from,
                                         const QByteArray &to)
{
    // `open` is the span being collected, `found` the last one that was closed. For false, A,
    // true, false, B the result is [A], because the second span never meets its `to`.
    std::optional<QStringList> found;
    std::optional<QStringList> open;
    for (const Subscriber::Message &m : messages) {
        if (m.topic == topic && m.payload == from) {
            // A repeated `from` starts the span afresh and drops what was collected. The two
            // marking messages themselves are not listed.
            open = QStringList();
        } else if (m.topic == topic && m.payload == to && open) {
            found = open;
            open.reset();
        } else if (open) {
            *open << m.topic;
        }
    }
    return found;
}

} // namespace

class StaleReadingsTest : public QObject
{
    Q_OBJECT
private slots:
    // One long test, because each phase needs the state left by the one before: live, then silent,
    // then live again.
    void aSilentBoxIsNotPublishedAsLive()
    {
        const QString prometheus = QStandardPaths::findExecutable("prometheus");
        if (prometheus.isEmpty())
            QSKIP("prometheus is not installed (Debian's prometheus)");
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        FixedBoxService service;
        const QString password = writeSecretFile(service.dir(), "pw", "right\n");
        Subscriber seen(broker);
        // The service starts only after the broker has confirmed the subscription, so `seen` does
        // not miss the first messages.
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        const quint16 port =
            service.startServing(box, {"--mqtt", broker.url(), "--mqtt-password-file", password,
                                       "--mqtt-topic", "site/box", "--mqtt-homeassistant"});
        QVERIFY2(port != 0, qPrintable(service.errors()));
        PrometheusProcess scraper;
        QVERIFY2(scraper.start(port), qPrintable(scraper.output()));

        // Live: the readings everywhere.
        QTRY_COMPARE_WITH_TIMEOUT(payload(seen.last("site/box/live")), QByteArray("true"),
                                  WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(seen.last("site/box/input/1").has_value(), WaitMs);
        // Once an input series can be queried, a scrape has been stored, so the next two checks do
        // not poll.
        QTRY_COMPARE_WITH_TIMEOUT(scraper.query("ortavix_input_volts{channel=\"1\"}").size(), 1,
                                  WaitMs);
        QCOMPARE(onlyValue(scraper.query("ortavix_readings_live")), QString("1"));
        QCOMPARE(onlyValue(scraper.query("ortavix_input_alarm{channel=\"2\",state=\"high\"}")),
                 QString("1"));
        QVERIFY(now(port)["live"].toBool());
        // isNull() is false for an absent key, so the field must be there and hold null.
        QVERIFY(now(port)["stale_since"].isNull());

        // The box stops answering.
        QVERIFY(::kill(pid_t(box.processId()), SIGSTOP) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(payload(seen.last("site/box/live")), QByteArray("false"),
                                  WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!now(port)["live"].toBool(), WaitMs);
        // One snapshot serves the format check and the comparison with last_reading.
        const QJsonObject silent = now(port);
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")
                     .match(silent["stale_since"].toString())
                     .hasMatch(),
                 qPrintable(silent["stale_since"].toString()));
        // Staleness is dated from the last reading, not from the moment the silence was noticed.
        QCOMPARE(silent["last_reading"], silent["stale_since"]);
        // Prometheus marks the input series stale at its next scrape; the
        // others go on.
        QTRY_COMPARE_WITH_TIMEOUT(scraper.query("ortavix_input_volts").size(), 0, WaitMs);
        QCOMPARE(scraper.query("ortavix_input_alarm").size(), 0);
        QCOMPARE(scraper.query("ortavix_input_value").size(), 0);
        QCOMPARE(onlyValue(scraper.query("ortavix_readings_live")), QString("0"));
        // The six output series stay although the box is silent.
        QCOMPARE(scraper.query("ortavix_output_on").size(), 6);
        {
            // A subscriber that comes now is told that nothing is live.
            Subscriber late(broker);
            // Only the broker can supply this value to a newcomer, hence the check of the retained
            // flag.
            QTRY_VERIFY_WITH_TIMEOUT(late.last("site/box/live").has_value(), WaitMs);
            QCOMPARE(late.last("site/box/live")->payload, QByteArray("false"));
            QVERIFY(late.last("site/box/live")->retained);
        }

        // Back: the readings go out first, then "live" again.
        QVERIFY(::kill(pid_t(box.processId()), SIGCONT) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(payload(seen.last("site/box/live")), QByteArray("true"),
                                  WaitMs);
        // The latest span is taken, so an earlier false-to-true change at startup would not count.
        const std::optional<QStringList> whileSilent =
            topicsBetween(seen.messages(), "site/box/live", "false", "true");
        QVERIFY(whileSilent.has_value());
        QStringList inputs = whileSilent->filter("/input/");
        // Comparing whole lists demands each input once and in order.
        QCOMPARE(inputs, (QStringList{"site/box/input/1", "site/box/input/2", "site/box/input/3",
                                      "site/box/input/4", "site/box/input/5"}));
        // The last reading is also the last message of any kind before "true".
        QCOMPARE(whileSilent->last(), QString("site/box/input/5"));
        QTRY_COMPARE_WITH_TIMEOUT(scraper.query("ortavix_input_volts").size(), 5, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(now(port)["live"].toBool(), WaitMs);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its .moc included after the class.
ORTAVIX_TEST(StaleReadingsTest)
#include "stale_readings_test.moc"
