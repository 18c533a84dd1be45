// The desktop program serving: its live values with the readings window's
// units, and an address in use told in the error report.

#include "app/desktop_http.h"
#include "core/live_values.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/error_report_window.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr int WaitMs = 15000;

HttpSetup setupFor(const QStringList &args)
{
    HttpOptions options;
    readOptions(args, httpOptionRows(options), UnknownWords::Skipped);
    QString error;
    return *httpSetupFrom(options, error);
}

} // namespace

class HttpDesktopTest : public QObject
{
    Q_OBJECT
private slots:
    void servesTheWindowsReadings()
    {
        TestProgram t;
        const std::unique_ptr<HttpServer> server =
            startDesktopHttp(t.program(), setupFor({"--http", "0"}));
        QVERIFY(server);
        QVERIFY(server->serverAddress().isLoopback());
        t.live().readings[1] = 12.5;
        t.live().outputOn[3] = 1;
        t.engine().endTick();

        // The server runs on this thread: the answer is waited for, not blocked on.
        QTcpSocket client;
        client.connectToHost(QStringLiteral("127.0.0.1"), server->serverPort());
        client.write("GET /api/now HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT(
            (answer += client.readAll(), client.state() == QAbstractSocket::UnconnectedState),
            WaitMs);
        answer += client.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
        const QJsonObject now =
            QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
        const QJsonObject input1 = now["inputs"].toArray().at(0).toObject();
        QCOMPARE(input1["value"].toDouble(), 12.5);
        QCOMPARE(input1["unit"].toString(), QString("В")); // a first run's
        QCOMPARE(now["outputs"].toArray().at(2)["on"].toBool(), true);
        QCOMPARE(now["outputs"].toArray().at(1)["on"].toBool(), false);
        // The program's clock, in local time with its offset.
        QCOMPARE(now["time"].toString().left(19), QString("2026-12-15T12:34:56"));
        QCOMPARE(QDateTime::fromString(now["time"].toString(), Qt::ISODate), t.clock->now());
        // Nothing runs: the values are not live, and never were.
        QCOMPARE(now["live"].toBool(), false);
        QVERIFY(now["stale_since"].isNull());
    }

    void reportsAnAddressInUse()
    {
        TestProgram t;
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        const std::unique_ptr<HttpServer> server = startDesktopHttp(
            t.program(), setupFor({"--http", QString::number(taken.serverPort())}));
        QVERIFY(!server);
        QVERIFY2(t.errors->shownText().contains("--http: не удаётся слушать на 127.0.0.1:"),
                 qPrintable(t.errors->shownText()));
    }
};

ORTAVIX_TEST(HttpDesktopTest)
#include "http_desktop_test.moc"
