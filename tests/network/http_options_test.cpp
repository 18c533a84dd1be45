// The HTTP options as both programs read them.

#include "network/http_options.h"
#include "support/test_registry.h"

#include <QTest>

class HttpOptionsTest : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("any") << QStringList{"--http", "*:80"} << "*" << 80 << true;
        QTest::newRow("IPv6 loopback")
            << QStringList{"--http", "[::1]:8080"} << "::1" << 8080 << false;
        QTest::newRow("with a token: no warning")
            << QStringList{"--http", "192.168.1.5:80", "--http-token-file", "t"} << "192.168.1.5"
            << 80 << false;
        QTest::newRow("a host name") << QStringList{"--http", "localhost:80"} << "" << 0 << false;
        QTest::newRow("a port too high") << QStringList{"--http", "65536"} << "" << 0 << false;
        QTest::newRow("no port") << QStringList{"--http", "127.0.0.1:"} << "" << 0 << false;
        QTest::newRow("no value") << QStringList{"--http"} << "" << 0 << false;
        QTest::newRow("a bad address") << QStringList{"--http", "300.1.1.1:80"} << "" << 0 << false;
    }
    void readsTheAddress()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(bool, warned);
        HttpOptions options;
        QString error;
        bool refused = false;
        for (qsizetype i = 0; i < args.size(); ++i)
            refused |= takeHttpOption(args, i, options, error) == HttpOptionTaken::BadValue;
        QCOMPARE(refused, address.isEmpty());
        QCOMPARE(error.isEmpty(), !refused);
        if (refused)
            return;
        QCOMPARE(options.address,
                 address == "*" ? QHostAddress(QHostAddress::Any) : QHostAddress(address));
        QCOMPARE(int(options.port), port);
        QCOMPARE(!httpExposureWarning(options).isEmpty(), warned);
        QVERIFY(httpOptionsConflict(options).isEmpty());
    }

    void aTokenNeedsTheServer()
    {
        HttpOptions options;
        QString error;
        const QStringList args{"--http-token-file", "t"};
        qsizetype i = 0;
        QCOMPARE(takeHttpOption(args, i, options, error), HttpOptionTaken::Taken);
        QVERIFY(httpOptionsConflict(options).contains("--http"));
        const QStringList other{"--mqtt", "x"};
        i = 0;
        QCOMPARE(takeHttpOption(other, i, options, error), HttpOptionTaken::NotOurs);
    }
};

ORTAVIX_TEST(HttpOptionsTest)
#include "http_options_test.moc"
