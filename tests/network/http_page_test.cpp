// The page in a real browser: Debian's Chromium, headless, against the
// service on a simulated box with fixed codes.

#include "broker_process.h"
#include "http_service_process.h"
#include "support/test_registry.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int WaitMs = 15000;

// Chromium, headless, in a profile of its own; the page runs its script
// for a few seconds of virtual time. Empty when it did not run.
QByteArray runChromium(const QStringList &what, const QString &url)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    QTemporaryDir profile;
    QStringList args{"--headless",
                     "--disable-gpu",
                     "--no-first-run",
                     "--disable-background-networking",
                     "--disable-component-update",
                     "--disable-sync",
                     "--hide-scrollbars",
                     "--user-data-dir=" + profile.path(),
                     "--virtual-time-budget=4000"};
    if (::geteuid() == 0)
        args << "--no-sandbox"; // Chromium's sandbox refuses root
    QProcess browser;
    browser.setProcessEnvironment(environmentWithoutDisplay());
    browser.start(chromium, args + what + QStringList{url});
    if (!browser.waitForFinished(60000) || browser.exitCode() != 0) {
        browser.kill();
        browser.waitForFinished();
        return {};
    }
    return browser.readAllStandardOutput();
}

// The text of the element with this id in a dumped DOM.
QString textOf(const QString &dom, const QString &id)
{
    const QRegularExpression element("id=\"" + QRegularExpression::escape(id) + "\"[^>]*>([^<]*)<");
    return element.match(dom).captured(1);
}

QString classOf(const QString &dom, const QString &id)
{
    const QRegularExpression element("id=\"" + QRegularExpression::escape(id) +
                                     "\"[^>]*class=\"([^\"]*)\"|class=\"([^\"]*)\"[^>]*id=\"" +
                                     QRegularExpression::escape(id) + "\"");
    const QRegularExpressionMatch m = element.match(dom);
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

QString comma(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

// The program's alarm colours, as the page shows them.
bool hasColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

class HttpPageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("chromium").isEmpty())
            QSKIP("chromium is not installed");
        QVERIFY2(!m_box.start().isEmpty(), qPrintable(m_box.failure()));
        m_port = m_service.startServing(m_box, {"--log-every", "1"});
        QVERIFY2(m_port != 0, qPrintable(m_service.errors()));
        // Settled: the alarm checked, output 1 switched, a line in the day file.
        QTRY_VERIFY_WITH_TIMEOUT(askGet(m_port, "/api/now").body.contains("\"high\""), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(askGet(m_port, "/api/now").body.contains("\"on\":true"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(askGet(m_port, "/chart.png").status, 200, WaitMs);
    }

    void showsWhatTheApiSays()
    {
        const QString dom = QString::fromUtf8(runChromium({"--dump-dom"}, url()));
        QVERIFY2(!dom.isEmpty(), "chromium did not run");
        const QJsonObject now = QJsonDocument::fromJson(askGet(m_port, "/api/now").body).object();
        QCOMPARE(textOf(dom, "link"), now["link"].toString());
        for (const QJsonValue v : now["inputs"].toArray()) {
            const QJsonObject input = v.toObject();
            const QString k = QString::number(input["channel"].toInt());
            QCOMPARE(textOf(dom, "volts-" + k), comma(input["volts"].toDouble(), 3));
            QCOMPARE(textOf(dom, "value-" + k), comma(input["value"].toDouble(), 2));
            QCOMPARE(textOf(dom, "unit-" + k), input["unit"].toString());
            QCOMPARE(classOf(dom, "alarm-" + k), "alarm " + input["alarm"].toString());
        }
        for (const QJsonValue v : now["outputs"].toArray()) {
            const QJsonObject output = v.toObject();
            const QString n = QString::number(output["output"].toInt());
            QCOMPARE(textOf(dom, "output-" + n), n + (output["on"].toBool() ? ": Вкл" : ": Выкл"));
        }
        QVERIFY(dom.contains("api/day.csv?date=" + now["time"].toString().left(10)));
    }

    // With a token: the browser brings it once, gets the cookie and is sent
    // on to "/", and the page's requests go by the cookie, the token in none.
    void aTokenOnceThenTheCookie()
    {
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        FixedBoxService service;
        const QString token = writeSecretFile(service.dir(), "token", "page-s3cret\n");
        const quint16 port = service.startServing(box, {"--http-token-file", token});
        QVERIFY2(port != 0, qPrintable(service.errors()));
        const QByteArray bearer = "Authorization: Bearer page-s3cret\r\n";
        QTRY_VERIFY_WITH_TIMEOUT(askGet(port, "/api/now", bearer).body.contains("\"high\""),
                                 WaitMs);
        const QString dom = QString::fromUtf8(
            runChromium({"--dump-dom"}, QStringLiteral("http://127.0.0.1:%1/?token=page-s3cret").arg(port)));
        QVERIFY2(!dom.isEmpty(), "chromium did not run");
        const QJsonObject now =
            QJsonDocument::fromJson(askGet(port, "/api/now", bearer).body).object();
        QCOMPARE(textOf(dom, "link"), now["link"].toString());
        QCOMPARE(classOf(dom, "alarm-2"), QString("alarm high"));
        QVERIFY(dom.contains("api/day.csv?date=" + now["time"].toString().left(10)));
        QVERIFY2(!dom.contains("s3cret"), qPrintable(dom));
        // Without the token or the cookie, nothing.
        QVERIFY(runChromium({"--dump-dom"}, QStringLiteral("http://127.0.0.1:%1/").arg(port))
                    .contains("a token is needed"));
    }

    void layoutAtPhoneAndDesktopWidths_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("phone") << QSize(390, 844);
        QTest::newRow("desktop") << QSize(1280, 900);
    }
    void layoutAtPhoneAndDesktopWidths()
    {
        QFETCH(QSize, window);
        // Kept where asked, to be looked at; else thrown away.
        QTemporaryDir scratch;
        const QString dir = qEnvironmentVariableIsSet("ORTAVIX_SCREENSHOT_DIR")
                                ? qEnvironmentVariable("ORTAVIX_SCREENSHOT_DIR")
                                : scratch.path();
        const QString file =
            QDir(dir).filePath(QStringLiteral("http-page-%1.png").arg(QTest::currentDataTag()));
        runChromium(
            {"--screenshot=" + file,
             QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height())},
            url());
        QImage shot(file);
        QVERIFY2(!shot.isNull(), "no screenshot");
        QCOMPARE(shot.size(), window);
        // The alarm column fits the width: channel 2's "max" in the
        // program's red, the others' "nor" in its green, the output on.
        QVERIFY(hasColour(shot, qRgb(0xFF, 0x00, 0x00)));
        QVERIFY(hasColour(shot, qRgb(0x00, 0x80, 0x00)));
        QVERIFY(hasColour(shot, qRgb(0x4C, 0xAF, 0x50)));
    }

    // Last, as it stops the box for a while: old values are greyed out and
    // the page says since when.
    void greysOutValuesOfASilentBox()
    {
        QVERIFY(::kill(pid_t(m_box.processId()), SIGSTOP) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(askGet(m_port, "/api/now").body.contains("\"live\":false"),
                                 WaitMs);
        const QString dom = QString::fromUtf8(runChromium({"--dump-dom"}, url()));
        const QJsonObject now = QJsonDocument::fromJson(askGet(m_port, "/api/now").body).object();
        QVERIFY(::kill(pid_t(m_box.processId()), SIGCONT) == 0);
        QVERIFY2(QRegularExpression("<body[^>]*class=\"[^\"]*stale").match(dom).hasMatch(),
                 qPrintable(dom.left(2000)));
        const QString since = now["stale_since"].toString().left(19).replace(u'T', u' ');
        QCOMPARE(textOf(dom, "stale"), "· значения устарели с " + since);
    }

private:
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    BoxSimProcess m_box{fixedBoxCodes};
    FixedBoxService m_service;
    quint16 m_port = 0;
};

ORTAVIX_TEST(HttpPageTest)
#include "http_page_test.moc"
