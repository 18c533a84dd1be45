// The HTTP options as both programs read them.

#include "network/http_options.h"
#include "network/http_request.h"
#include "support/test_registry.h"

#include <QTest>

// Command lines and Host headers are run through the option reader and the host check, with no
// server started. Each address row fills fresh options, which are then compared field by field and
// passed to the warning and conflict checks. The host rows go straight to the matching rule, built
// by hand from a listening address and one permitted name. The last test covers a pair of options
// that reads without fault but does not hold together.
class HttpOptionsTest : public QObject
{
    Q_OBJECT
private slots:
    // In the refused rows the port and the warning are only fillers, since the check returns
    // before it looks at them.
    void readsTheAddress_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("warned");
        QTest::newRow("a port: loopback")
            << QStringList{"--http", "9105"} << "127.0.0.1" << 9105 << false;
        QTest::newRow("after =") << QStringList{"--http=9105"} << "127.0.0.1" << 9105 << false;
        QTest::newRow("every address")
            << QStringList{"--http", "0.0.0.0:80"} << "0.0.0.0" << 80 << true;
        // The star is no address literal, so the check maps it to QHostAddress::Any itself.
        QTest::newRow("any") << QStringList{"--http", "*:80"} << "*" << 80 << true;
        QTest::newRow("IPv6 loopback")
            << QStringList{"--http", "[::1]:8080"} << "::1" << 8080 << false;
        // This address is not loopback, yet no warning is expected, because a token file is named.
        QTest::newRow("with a token: no warning")
            << QStringList{"--http", "192.168.1.5:80", "--http-token-file", "t"} << "192.168.1.5"
            << 80 << false;
        QTest::newRow("a host name") << QStringList{"--http", "localhost:80"} << "" << 0 << false;
        // One above 65535, the highest TCP port.
        QTest::newRow("a port too high") << QStringList{"--http", "65536"} << "" << 0 << false;
        QTest::newRow("no port") << QStringList{"--http", "127.0.0.1:"} << "" << 0 << false;
        QTest::newRow("no value") << QStringList{"--http"} << "" << 0 << false;
        QTest::newRow("a bad address") << QStringList{"--http", "300.1.1.1:80"} << "" << 0 << false;
        // The option may be repeated and written either way. Both names are kept in order, in
        // lower case: "Board.lan" becomes "board.lan".
        QTest::newRow("host names")
            << QStringList{"--http", "9105", "--http-host", "Board.lan", "--http-host=pi"}
            << "127.0.0.1" << 9105 << false;
        QTest::newRow("a host name with a space")
            << QStringList{"--http", "9105", "--http-host", "a b"} << "" << 0 << false;
        // A name is given bare here; the port belongs to --http.
        QTest::newRow("a host name with a port")
            << QStringList{"--http", "9105", "--http-host", "pi:80"} << "" << 0 << false;
    }
    void readsTheAddress()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(bool, warned);
        HttpOptions options;
        const std::optional<OptionFault> fault =
            readOptions(args, httpOptionRows(options), UnknownWords::Refused);
        // A fault must appear exactly when the row's address is empty, so both a wrong refusal and
        // a wrong acceptance fail.
        QCOMPARE(fault.has_value(), address.isEmpty());
        if (fault) { // in its own words, naming the option
            QVERIFY2(fault->text.startsWith(fault->name + ": "), qPrintable(fault->text));
            return;
        }
        QCOMPARE(options.address,
                 address == "*" ? QHostAddress(QHostAddress::Any) : QHostAddress(address));
        QCOMPARE(int(options.port), port);
        QCOMPARE(!httpExposureWarning(options).isEmpty(), warned);
        // No accepted row sets a token without --http, so none may conflict.
        QVERIFY(httpOptionsConflict(options).isEmpty());
        if (args.contains("--http-host"))
            QCOMPARE(options.hostNames, QStringList({"board.lan", "pi"}));
    }

    // Whom the server answers, by the Host header.
    void checksTheHost_data()
    {
        QTest::addColumn<QString>("listening");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("localhost") << "127.0.0.1" << QByteArray("localhost:9105") << true;
        QTest::newRow("LOCALHOST") << "127.0.0.1" << QByteArray("LOCALHOST") << true;
        QTest::newRow("its address") << "127.0.0.1" << QByteArray("127.0.0.1:9105") << true;
        // Being loopback is not enough: a literal address must be the one listened on.
        QTest::newRow("another address") << "127.0.0.1" << QByteArray("127.0.0.2:9105") << false;
        // Letter case is ignored, and the port is not compared with anything, as the rule is given
        // none.
        QTest::newRow("a name given") << "192.168.1.5" << QByteArray("Board.Lan:80") << true;
        QTest::newRow("a name not given") << "192.168.1.5" << QByteArray("evil.example") << false;
        // The whole name must match; a matching ending does not do.
        QTest::newRow("a name ending like one given")
            << "192.168.1.5" << QByteArray("xboard.lan") << false;
        // Listening on every address, the server has no single one to compare, so any literal
        // address passes. A name must still be one that was given, as the next row shows.
        QTest::newRow("any address, an address") << "0.0.0.0" << QByteArray("10.1.2.3:80") << true;
        QTest::newRow("any address, a name") << "0.0.0.0" << QByteArray("evil.example") << false;
        QTest::newRow("IPv6") << "::1" << QByteArray("[::1]:9105") << true;
        // Without brackets the colons of an IPv6 address cannot be told from the one before a
        // port.
        QTest::newRow("IPv6 without brackets") << "::1" << QByteArray("::1") << false;
        QTest::newRow("IPv6 unclosed") << "::1" << QByteArray("[::1:9105") << false;
        // The name alone would pass; the malformed port is enough to refuse the whole header.
        QTest::newRow("a bad port") << "127.0.0.1" << QByteArray("localhost:80x") << false;
        QTest::newRow("empty") << "127.0.0.1" << QByteArray("") << false;
        QTest::newRow("only a port") << "127.0.0.1" << QByteArray(":80") << false;
    }
    void checksTheHost()
    {
        QFETCH(QString, listening);
        QFETCH(QByteArray, host);
        QFETCH(bool, allowed);
        const HttpHostRule rule{QHostAddress(listening), {"board.lan"}};
        QCOMPARE(hostAllowed(host, rule), allowed);
    }

    // Reading succeeds, since each option is valid by itself. The missing partner shows only in
    // the conflict check, so a caller has to run it after reading, and its text must name --http.
    void aTokenNeedsTheServer()
    {
        HttpOptions options;
        QVERIFY(!readOptions({"--http-token-file", "t"}, httpOptionRows(options),
                             UnknownWords::Refused));
        QVERIFY(httpOptionsConflict(options).contains("--http"));
    }
};

ORTAVIX_TEST(HttpOptionsTest)
#include "http_options_test.moc"
