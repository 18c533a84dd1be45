// `ortavix --headless --http ...` on a simulated box with fixed codes: what
// the JSON and the metrics say, what is refused, and Prometheus's own check.

#include "broker_process.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "desktop/program_version.h"
#include "http_service_process.h"
#include "network/http_request.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr int WaitMs = 15000;

// No answer, or one that is not JSON, gives an empty object, so the polling checks simply try
// again instead of stopping. Each call is a new request.
QJsonObject now(quint16 port, const QByteArray &extra = {})
{
    return QJsonDocument::fromJson(askGet(port, "/api/now", extra).body).object();
}

// Channels count from 1, the array from 0. A missing channel gives an empty object, whose fields
// read as empty strings and zeros.
QJsonObject input(const QJsonObject &now, int channel)
{
    return now["inputs"].toArray().at(channel - 1).toObject();
}

// The sample of one series in the metrics text; NaN when it is not there.
double metric(const QByteArray &text, const QByteArray &series)
{
    // The space after the name keeps a series from matching a longer name that starts the same
    // way. Labels belong to `series` and must be written in the order the service prints them.
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1).toDouble();
    // NaN fails both an equality check and a >= check, so a missing series can't pass as 0, and a
    // polling check goes on waiting for it.
    return std::nan("");
}

} // namespace

// Tests the program from outside, as a process: over HTTP for what it serves and refuses, and by
// its exit status and error text for what keeps it from starting.
class HttpServiceTest : public QObject
{
    Q_OBJECT
private slots:
    // Follows one set of fixed codes through each way out of the service: JSON, metrics, the day's
    // CSV and the chart.
    void servesWhatTheCodesMean()
    {
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        FixedBoxService service;
        const quint16 port = service.startServing(box, {"--log-every", "1"});
        QVERIFY2(port != 0, qPrintable(service.errors()));

        // The alarm and the output are polled first because the exact checks on `json` below are
        // made once, on a single answer, and would fail if the service had not yet caught up.
        QTRY_COMPARE_WITH_TIMEOUT(input(now(port), 2)["alarm"].toString(), QString("high"), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(now(port)["outputs"].toArray().at(0)["on"].toBool(), WaitMs);
        const QJsonObject json = now(port);
        // Channel 1 is the one whose value differs from its voltage, 50 °C for 5 V, so a mix-up of
        // the two fields shows here.
        QCOMPARE(input(json, 1)["volts"].toDouble(), 5.0);
        QCOMPARE(input(json, 1)["value"].toDouble(), 50.0);
        QCOMPARE(input(json, 1)["unit"].toString(), QString("°C"));
        QCOMPARE(input(json, 1)["alarm"].toString(), QString("norm"));
        QCOMPARE(input(json, 2)["volts"].toDouble(), 9.765625);
        QCOMPARE(input(json, 2)["unit"].toString(), QString("В"));
        QCOMPARE(input(json, 3)["volts"].toDouble(), 0.0);
        QCOMPARE(json["link"].toString(), QString("Идёт обмен"));
        const QRegularExpression withOffset(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$");
        QVERIFY(withOffset.match(json["time"].toString()).hasMatch());
        QCOMPARE(json["last_reading"], json["time"]); // live: the last reading is now's
        QVERIFY(json["live"].toBool());
        QVERIFY(json["stale_since"].isNull());
        const QJsonArray outputs = json["outputs"].toArray();
        QCOMPARE(outputs.size(), 6);
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(outputs.at(n - 1)["output"].toInt(), n);
            QCOMPARE(outputs.at(n - 1)["on"].toBool(), n == 1);
        }

        QTRY_VERIFY_WITH_TIMEOUT(
            metric(askGet(port, "/metrics").body, "ortavix_log_lines_total") >= 2, WaitMs);
        // Fetched once more after the wait, so that the metric checks below and promtool all read
        // one and the same text.
        const HttpAnswer scrape = askGet(port, "/metrics");
        QCOMPARE(scrape.status, 200);
        const QByteArray &m = scrape.body;
        QCOMPARE(metric(m, "ortavix_input_volts{channel=\"1\"}"), 5.0);
        QCOMPARE(metric(m, "ortavix_input_value{channel=\"1\",unit=\"°C\"}"), 50.0);
        QCOMPARE(metric(m, "ortavix_input_volts{channel=\"2\"}"), 9.765625);
        // An alarm is a series per state, with 1 on the state that holds and 0 on the others;
        // channel 2 is checked on all three.
        QCOMPARE(metric(m, "ortavix_input_alarm{channel=\"1\",state=\"norm\"}"), 1.0);
        QCOMPARE(metric(m, "ortavix_input_alarm{channel=\"1\",state=\"high\"}"), 0.0);
        QCOMPARE(metric(m, "ortavix_input_alarm{channel=\"2\",state=\"norm\"}"), 0.0);
        QCOMPARE(metric(m, "ortavix_input_alarm{channel=\"2\",state=\"low\"}"), 0.0);
        QCOMPARE(metric(m, "ortavix_input_alarm{channel=\"2\",state=\"high\"}"), 1.0);
        QCOMPARE(metric(m, "ortavix_output_on{output=\"1\"}"), 1.0);
        QCOMPARE(metric(m, "ortavix_output_on{output=\"2\"}"), 0.0);
        QCOMPARE(metric(m, "ortavix_readings_live"), 1.0);
        QVERIFY(m.contains("\nortavix_build_info{version=\"" + programVersion().toUtf8() + "\"} 1\n"));
        // The standard process metrics, of the service itself.
        QVERIFY(metric(m, "process_cpu_seconds_total") > 0);
        QVERIFY(metric(m, "process_resident_memory_bytes") > 1e6);
        QVERIFY(metric(m, "process_virtual_memory_bytes") >=
                metric(m, "process_resident_memory_bytes"));
        // Seconds since the epoch. The ten minutes allow for a slow run, yet a time in
        // milliseconds or counted from boot would fall far outside them.
        const double started = metric(m, "process_start_time_seconds");
        QVERIFY2(std::abs(started - QDateTime::currentSecsSinceEpoch()) < 600,
                 qPrintable(QString::number(started, 'f')));
        // Standard input, output and error alone make three.
        QVERIFY(metric(m, "process_open_fds") >= 3);
        QVERIFY(metric(m, "process_max_fds") >= metric(m, "process_open_fds"));
        QVERIFY(metric(m, "ortavix_replies_total") >= 10);
        QCOMPARE(metric(m, "ortavix_late_replies_total"), 0.0);

        // Prometheus's own linter finds nothing to say.
        const QString promtool = QStandardPaths::findExecutable("promtool");
        if (promtool.isEmpty())
            QSKIP("promtool is not installed (Debian's prometheus)");
        QProcess check;
        check.start(promtool, {"check", "metrics"});
        QVERIFY(check.waitForStarted());
        check.write(m);
        // promtool reads its input to the end, so without this it would wait for more and
        // waitForFinished would time out.
        check.closeWriteChannel();
        QVERIFY(check.waitForFinished(WaitMs));
        // Remarks may come on either stream, so both must be empty besides the exit code being 0.
        // The metrics text is the failure message, to show what was checked.
        QVERIFY2(check.exitCode() == 0 && check.readAllStandardError().trimmed().isEmpty() &&
                     check.readAllStandardOutput().trimmed().isEmpty(),
                 m.constData());

        // The day's file, by date, as ortavix --csv writes it.
        const QString today = json["time"].toString().left(10);
        // The date is the first 10 characters of the service's own time, not of the test's clock.
        // The list is polled because the day's file may not be there yet.
        QTRY_VERIFY_WITH_TIMEOUT(askGet(port, "/api/days").body.contains(today.toUtf8()), WaitMs);
        const HttpAnswer csv = askGet(port, "/api/day.csv?date=" + today.toUtf8());
        QCOMPARE(csv.status, 200);
        const QList<QByteArray> rows = csv.body.trimmed().split('\n');
        QCOMPARE(rows.first().trimmed(), QByteArray("time,ch1,ch2,ch3,ch4,ch5,out1,out2,out3,out4,"
                                                    "out5,out6"));
        QVERIFY(rows.size() >= 2);
        // The file holds volts: channel 1 is 5, not its 50 °C. Channel 2 is 9.765625, and stopping
        // at "9.7" leaves open how many digits are written.
        QVERIFY2(rows.last().contains(",5,9.7"), rows.last().constData());
        const HttpAnswer chart = askGet(port, "/chart.png?width=400&height=200");
        QCOMPARE(chart.status, 200);
        QImage picture;
        // Decoding the body proves that it is a PNG, which the status alone would not; the size
        // then shows that the query's width and height were used.
        QVERIFY(picture.loadFromData(chart.body, "PNG"));
        QCOMPARE(picture.size(), QSize(400, 200));
    }

    // Each row is a whole request and the status it must get, with 0 for no answer. The rows count
    // on the token, the host name and the files that refusesWhatItMust prepares.
    void refusesWhatItMust_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // The token here, in the cookie and in the queries must be the one refusesWhatItMust
        // writes to the token file, or the rows expecting 200 and 303 turn into 401.
        const QByteArray bearer = "Authorization: Bearer s3cret-token\r\n";
        // `headers` is whole lines, each ending in "\r\n"; an empty one makes a request without
        // credentials.
        const auto to = [](const QByteArray &host, const QByteArray &target,
                           const QByteArray &headers) {
            return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n" +
                   headers + "\r\n";
        };
        const auto get = [&to](const QByteArray &target, const QByteArray &headers) {
            return to("localhost", target, headers);
        };
        // Another cookie stands first, so the service has to find its own within the list. The
        // value is derived from the token by sessionCookieValue.
        const QByteArray cookie = "Cookie: theme=dark; " + QByteArray(HttpSessionCookie) + '=' +
                                  sessionCookieValue("s3cret-token") + "\r\n";
        QTest::newRow("no token") << get("/api/now", {}) << 401;
        QTest::newRow("wrong bearer") << get("/api/now", "Authorization: Bearer s3cret\r\n") << 401;
        QTest::newRow("bearer") << get("/api/now", bearer) << 200;
        // Both the header's name and the scheme are in lower case here; just the token itself has
        // to match exactly.
        QTest::newRow("bearer in another case") << get("/metrics", "authorization: bearer s3cret-token\r\n") << 200;
        // In a query the token counts on the page alone, where it is exchanged for a cookie by a
        // redirect. The next row sends it to the API and gets 401.
        QTest::newRow("token in the page's query") << get("/?token=s3cret-token", {}) << 303;
        QTest::newRow("token in another query") << get("/api/now?token=s3cret-token", {}) << 401;
        // As long as the right token and different in the last letter, so a comparison of length
        // or beginning would let it through.
        QTest::newRow("wrong token in the query") << get("/?token=s3cret-tokem", {}) << 401;
        QTest::newRow("the cookie") << get("/api/now", cookie) << 200;
        QTest::newRow("the cookie, for a day file") << get("/api/day.csv?date=2001-02-05", cookie) << 200;
        QTest::newRow("a wrong cookie")
            << get("/api/now", "Cookie: ortavix_session=" + sessionCookieValue("s3cret") + "\r\n")
            << 401;
        // The cookie must hold the derived value; the token in its place is refused although it is
        // the right one.
        QTest::newRow("the token itself as the cookie")
            << get("/api/now", "Cookie: ortavix_session=s3cret-token\r\n") << 401;
        QTest::newRow("page") << get("/", bearer) << 200;
        QTest::newRow("head") << ("HEAD /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                                  bearer + "\r\n")
                              << 200;
        QTest::newRow("its own address as the host") << to("127.0.0.1", "/api/now", bearer) << 200;
        // The port in Host has to be a number but not the one listened on: 9 passes here, while
        // "x" below gives 421.
        QTest::newRow("its own address and port") << to("127.0.0.1:9", "/api/now", bearer) << 200;
        // Started as "board.lan" and asked for as "Board.lan": host names compare without regard
        // to case.
        QTest::newRow("a name given by --http-host") << to("Board.lan:80", "/api/now", bearer) << 200;
        QTest::newRow("a foreign host") << to("attacker.example", "/api/now", bearer) << 421;
        // 421 and not 401 shows that the host is checked before the token.
        QTest::newRow("a foreign host, no token")
            << to("attacker.example:9105", "/api/day.csv", {}) << 421;
        QTest::newRow("another address") << to("10.0.0.1", "/api/now", bearer) << 421;
        QTest::newRow("a host with a bad port") << to("localhost:x", "/api/now", bearer) << 421;
        QTest::newRow("no host") << ("GET /api/now HTTP/1.1\r\nConnection: close\r\n" + bearer +
                                     "\r\n")
                                 << 400;
        QTest::newRow("unknown path") << get("/api/later", bearer) << 404;
        // Without a token an unknown path answers just as a known one does, so the 404 is seen by
        // authorised callers alone.
        QTest::newRow("not found before unauthorised is not told") << get("/api/later", {}) << 401;
        // The length of 0 leaves the method as the sole reason to refuse. The PUT below carries 5
        // bytes and gets 413, so a body is refused before the method is looked at.
        QTest::newRow("POST") << ("POST /api/now HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n" +
                                  bearer + "Connection: close\r\n\r\n")
                              << 405;
        QTest::newRow("DELETE") << ("DELETE /api/days HTTP/1.1\r\nHost: localhost\r\n" + bearer +
                                    "Connection: close\r\n\r\n")
                                << 405;
        QTest::newRow("a body") << ("PUT /api/now HTTP/1.1\r\nHost: localhost\r\nContent-Length: 5\r\n" +
                                    bearer + "\r\nhello")
                                << 413;
        // Month 13 has the right shape but is no date, so the shape alone is not enough.
        QTest::newRow("bad date") << get("/api/day.csv?date=2026-13-01", bearer) << 400;
        QTest::newRow("date as a path") << get("/api/day.csv?date=../../etc/passwd", bearer) << 400;
        // Decoded or not, this value is no date, and so it ends in the same 400 as the plain dots
        // above.
        QTest::newRow("encoded dots in the date")
            << get("/api/day.csv?date=%2e%2e%2f%2e%2e%2fetc", bearer) << 400;
        QTest::newRow("an absolute path as the date")
            << get("/api/day.csv?date=/etc/passwd", bearer) << 400;
        // In the path, dots are just another unknown name and give 404; the 400 is for a known
        // path with a bad parameter.
        QTest::newRow("dots in the path") << get("/../../etc/passwd", bearer) << 404;
        QTest::newRow("encoded dots in the path")
            << get("/%2e%2e/%2e%2e/etc/passwd", bearer) << 404;
        QTest::newRow("absolute form") << get("http://x/api/now", bearer) << 404;
        QTest::newRow("a day without a file") << get("/api/day.csv?date=2001-02-03", bearer) << 404;
        QTest::newRow("a day file that is a link out")
            << get("/api/day.csv?date=2001-02-04", bearer) << 404;
        QTest::newRow("a day file") << get("/api/day.csv?date=2001-02-05", bearer) << 200;
        // The row's name is compared in refusesWhatItMust to check which lines came; renaming it
        // here alone would drop those checks without a failure.
        QTest::newRow("a span") << get("/api/day.csv?date=2001-02-05&from=10:00&to=10:00:30",
                                       bearer)
                                << 200;
        QTest::newRow("a span backwards")
            << get("/api/day.csv?date=2001-02-05&from=11:00&to=10:00", bearer) << 400;
        QTest::newRow("a bad time") << get("/api/day.csv?from=25:00", bearer) << 400;
        QTest::newRow("a picture too wide")
            << get("/chart.png?date=2001-02-05&width=100000", bearer) << 400;
        QTest::newRow("a picture")
            << get("/chart.png?date=2001-02-05&width=300&height=150", bearer) << 200;
        // The service closes the connection without a reply, which askRaw returns as status 0.
        QTest::newRow("not HTTP: dropped unanswered") << QByteArray("HELLO\r\n\r\n") << 0;
        // Has to stay the last row: refusesWhatItMust stops the service and the box when it meets
        // this name, and a row after it would start them afresh.
        QTest::newRow("a head too large")
            << get("/api/now", "X-Filler: " + QByteArray(20000, 'a') + "\r\n") << 431;
    }
    // Sends the row's request as it stands, then checks the status and the headers that go with
    // it.
    void refusesWhatItMust()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // One service for all rows: started on the first.
        static std::unique_ptr<BoxSimProcess> box;
        // Static because Qt Test calls this function anew for each row; a null pointer means that
        // the service has yet to be started.
        static std::unique_ptr<FixedBoxService> service;
        static quint16 port = 0;
        if (!service) {
            box = std::make_unique<BoxSimProcess>(fixedBoxCodes);
            QVERIFY2(!box->start().isEmpty(), qPrintable(box->failure()));
            service = std::make_unique<FixedBoxService>();
            // The service's directory exists before the start, so the token and the day files are
            // in place when the program first looks.
            const QDir dir(service->dir());
            const QString token = writeSecretFile(dir.path(), "token", "s3cret-token\n");
            // A day file, and a day "file" that is a link to one outside.
            QFile day(dir.filePath("Детализация_02.05.01.txt"));
            // File names give month, day and two-digit year: 02.05.01 is the 2001-02-05 of the
            // requests, and dayFileBytes writes the same date in its header.
            QVERIFY(day.open(QIODevice::WriteOnly));
            day.write(dayFileBytes());
            // Closing writes out what is still buffered; the copy below would otherwise miss it.
            day.close();
            QTemporaryDir outside;
            QVERIFY(QFile::copy(day.fileName(), outside.filePath("elsewhere.txt")));
            QVERIFY(QFile::link(outside.filePath("elsewhere.txt"),
                                dir.filePath("Детализация_02.04.01.txt")));
            port = service->startServing(*box, {"--http-token-file", token, "--http-host",
                                                "board.lan"});
            QVERIFY2(port != 0, qPrintable(service->errors()));
        }
        const HttpAnswer answer = askRaw(port, request);
        QCOMPARE(answer.status, status);
        if (status == 401)
            QVERIFY(answer.headers.contains("WWW-Authenticate: Bearer"));
        if (status == 405)
            QVERIFY(answer.headers.contains("Allow: GET, HEAD"));
        if (status == 303) {
            // The token leaves the address: a cookie that is not the token, and back to "/".
            QVERIFY2(answer.headers.contains("\r\nLocation: /\r\n"), answer.headers.constData());
            // The expected line comes from the program's own sessionSetCookie, so the attributes
            // are checked by their text as well: a change to that function would move both sides
            // of the comparison at once.
            const QByteArray setCookie = "Set-Cookie: " + sessionSetCookie("s3cret-token");
            QVERIFY2(answer.headers.contains(setCookie), answer.headers.constData());
            QVERIFY(setCookie.contains("; HttpOnly") && setCookie.contains("; SameSite=Strict"));
            QVERIFY(!answer.headers.contains("s3cret-token"));
        }
        // With status 0 there are no headers to look at; every other answer here must carry a
        // Date.
        QVERIFY2(answer.headers.contains("\r\nDate: ") || status == 0, answer.headers.constData());
        if (status == 200 && request.contains("day.csv"))
            QVERIFY2(answer.body.startsWith("time,ch1"), answer.body.constData());
        if (QByteArray(QTest::currentDataTag()) == "a span") {
            // [10:00, 10:00:30): the header and the lines at 10:00:00, :10 and :20.
            QCOMPARE(answer.body.count('\n'), 4);
            QVERIFY(answer.body.contains("T10:00:20,") && !answer.body.contains("T10:00:30,"));
        }
        // Looks for the beginning that the right token and the wrong ones share, so a refused
        // token in the log is caught too. Runs after each row, over all the errors so far.
        QVERIFY2(!service->errors().contains("s3cret"), "the token went to the log");
        if (QByteArray(QTest::currentDataTag()) == "a head too large") {
            // The service goes first, so that it doesn't lose its box while still running.
            service.reset();
            box.reset();
        }
    }

    // Each row names one fault in the arguments and a part of the message it must bring to
    // standard error.
    void refusesToStart_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("port in use") << "port" << QByteArray("не удаётся слушать");
        QTest::newRow("token file others may read") << "token" << QByteArray("chmod 600");
        QTest::newRow("bad address") << "address" << QByteArray("--http: неверный адрес");
    }
    void refusesToStart()
    {
        QFETCH(QString, why);
        QFETCH(QByteArray, said);
        QTemporaryDir dir;
        QTcpServer taken;
        // The system picks the port, so the test needs no fixed one. It stays taken until the
        // function ends, which covers the whole run of the program.
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        // With --emulate no simulated box is needed, as the program has to stop before it serves.
        QStringList args{"--headless", "--emulate", "--dir", dir.path()};
        if (why == "port") {
            args << "--http" << QString::number(taken.serverPort());
        } else if (why == "token") {
            const QString token = writeSecretFile(dir.path(), "token", "t\n");
            // Adds reading by the group to an otherwise proper token file. The port 0 below lets
            // the system choose, so the permissions are the one thing to object to.
            QFile::setPermissions(token, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
            args << "--http"
                 << "0"
                 << "--http-token-file" << token;
        } else {
            // "http" stands where a port number belongs.
            args << "--http"
                 << "localhost:http";
        }
        const ProgramRun run = runProgramWithoutDisplay(args);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(said), run.err.constData());
        // The one file allowed is the token of the "token" row.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() <= 1); // no day file
    }

private:
    // A small day file at known times, so that the span row can count its lines.
    static QByteArray dayFileBytes()
    {
        // The header, then newest first, at 10 s steps.
        QStringList lines = detailHeaderLines(QDate(2001, 2, 5));
        // Each line is inserted at the same index, just below the header, and pushes the earlier
        // ones down: 10:00:00 goes in first and ends last, 10:00:50 ends on top. That makes six
        // lines.
        for (int s = 0; s <= 50; s += 10)
            lines.insert(DetailHeaderSize,
                         detailDataLine({QStringLiteral("10:00:%1").arg(s, 2, 10, QChar('0')),
                                         "1,0000", "2,0000", "3,0000", "4,0000", "5,0000", "0", "0",
                                         "0", "0", "0", "1"}));
        return encodeCrLfLines(lines);
    }
};

// Q_OBJECT in a .cpp file needs moc's output included in that same file, after the class, which is
// what the line below does.
ORTAVIX_TEST(HttpServiceTest)
#include "http_service_test.moc"
