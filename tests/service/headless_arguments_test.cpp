// The service's command line as its table reads it: every option that takes
// a value takes it either way, flags take none.

#include "service/headless_arguments.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

namespace {

// Everything the arguments set, one "name=value" each.
QStringList described(const HeadlessArguments &a)
{
    // Generic so that one helper serves every numeric field; a bool is promoted to int and prints
    // as 0 or 1, so a set flag reads "emulate=1".
    const auto number = [](auto n) { return QString::number(n); };
    const std::optional<MqttAddress> &broker = a.mqtt.address;
    // The names before "=" must match those in the rows' "set" column. A field left out here would
    // escape the comparison of the two spellings. Without a broker, or with HTTP disabled, the
    // entry stays in the list with nothing after "=".
    return {"port=" + a.options.device,
            "dir=" + a.dir,
            "speed=" + number(a.options.baudRate),
            "keep-days=" + number(a.options.keepDays),
            "emulate=" + number(a.options.emulate),
            "log-every=" + number(a.options.engine.logEvery.count()),
            "cycle-ms=" + number(a.options.engine.cycleMs),
            "mqtt=" + (broker ? broker->user + '@' + broker->host + ':' + number(broker->port)
                              : QString()),
            "mqtt-password-file=" + a.mqtt.passwordFile,
            "mqtt-ca=" + a.mqtt.caFile,
            "mqtt-topic=" + a.mqtt.topicPrefix,
            "mqtt-homeassistant=" + number(a.mqtt.homeAssistant),
            "http=" + (a.http.enabled ? a.http.address.toString() + ':' + number(a.http.port)
                                      : QString()),
            "http-token-file=" + a.http.tokenFile,
            "http-host=" + a.http.hostNames.join(',')};
}

} // namespace

// Calls the parser directly, without starting a process. Qt Test runs each private slot, and a
// slot with a _data partner once per row.
class HeadlessArgumentsTest : public QObject
{
    Q_OBJECT
private slots:
    void valuesEitherWay_data()
    {
        QTest::addColumn<QStringList>("before"); // what the option needs beside it
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("set");
        // The smallest command line the other options are tried on. The --port row starts from an
        // empty list instead, as the option under test supplies the port itself.
        const QStringList port{"--port", "/dev/ttyUSB0"};
        const QStringList broker = port + QStringList{"--mqtt", "mqtts://box@broker"};
        const QStringList http = port + QStringList{"--http", "9105"};
        const auto row = [](const QStringList &before, const char *option, const char *value,
                            const char *set) {
            // The option doubles as the row's tag, so a failure names the option at fault.
            QTest::newRow(option) << before << QString(option) << QString(value) << QString(set);
        };
        row({}, "--port", "/dev/ttyS1", "port=/dev/ttyS1");
        row(port, "--dir", "/var/lib/ortavix", "dir=/var/lib/ortavix");
        row(port, "--speed", "19200", "speed=19200");
        row(port, "--keep-days", "30", "keep-days=30");
        row(port, "--log-every", "5", "log-every=5");
        row(port, "--cycle-ms", "250", "cycle-ms=250");
        // described() rebuilds the address from its user, host and port and leaves the scheme out,
        // so this row does not show whether mqtt was told from mqtts.
        row(port, "--mqtt", "mqtt://ha@broker.lan:1884", "mqtt=ha@broker.lan:1884");
        row(broker, "--mqtt-password-file", "pw", "mqtt-password-file=pw");
        row(broker, "--mqtt-ca", "ca.pem", "mqtt-ca=ca.pem");
        row(broker, "--mqtt-topic", "site/box", "mqtt-topic=site/box");
        row(port, "--http", "0.0.0.0:80", "http=0.0.0.0:80");
        row(http, "--http-token-file", "token", "http-token-file=token");
        // The host name is expected back in lower case: "Board.lan" is stored as "board.lan".
        row(http, "--http-host", "Board.lan", "http-host=board.lan");
    }
    void valuesEitherWay()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, option);
        QFETCH(QString, value);
        QFETCH(QString, set);
        QString error;
        const HeadlessArguments apart =
            parseHeadlessArguments(before + QStringList{option, value}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // This matches a whole list entry, not a part of one: "speed=19200" would not be satisfied
        // by "speed=192000".
        QVERIFY2(described(apart).contains(set), qPrintable(described(apart).join(' ')));
        const HeadlessArguments joined =
            parseHeadlessArguments(before + QStringList{option + '=' + value}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Compares every described field, so the joined spelling may not disturb another option
        // either. The expected value needs no second check, as the separate spelling has just
        // passed it.
        QCOMPARE(described(joined), described(apart));
    }

    // Faults as the service has always worded them, whichever spelling.
    void faults_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fault");
        QTest::newRow("an empty port after =")
            << QStringList{"--port="} << "у параметра --port пустое значение";
        // The fault names option and value with a space between them, although they were typed
        // with "=".
        QTest::newRow("a speed after =")
            << QStringList{"--port", "x", "--speed=fast"} << "--speed fast: такой скорости нет";
        // A leading plus sign is refused, even though the number behind it is whole.
        QTest::newRow("days after =") << QStringList{"--port", "x", "--keep-days=+1"}
                                      << "--keep-days +1: нужно целое число дней";
        QTest::newRow("a missing value")
            << QStringList{"--port", "x", "--keep-days"} << "у параметра --keep-days нет значения";
        QTest::newRow("an MQTT value missing")
            << QStringList{"--port", "x", "--mqtt"} << "--mqtt: не указано значение";
        // Unlike --speed and --keep-days, this message repeats the argument as typed, "="
        // included.
        QTest::newRow("an empty cycle after =")
            << QStringList{"--port", "x", "--cycle-ms="} << "--cycle-ms=: недопустимое значение";
        QTest::newRow("an unknown option with a value")
            << QStringList{"--port", "x", "--colour=red"} << "неизвестный параметр --colour";
        // No port is given here either, so the unknown option has to be reported ahead of the
        // missing port.
        QTest::newRow("a flag with a value")
            << QStringList{"--emulate=yes"} << "неизвестный параметр --emulate";
        // The broker is given so that the value on the flag is the only fault left to report.
        QTest::newRow("discovery with a value")
            << QStringList{"--port", "x", "--mqtt", "mqtt://h", "--mqtt-homeassistant=1"}
            << "неизвестный параметр --mqtt-homeassistant";
    }
    void faults()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fault);
        QString error;
        parseHeadlessArguments(args, &error);
        // Only the beginning is compared, so a row passes whatever text follows its fault in the
        // message.
        QVERIFY2(error.startsWith(fault), qPrintable(error));
    }

    void flags()
    {
        QString error;
        // Emulation stands in for the port: no --port is given and no error is expected.
        const HeadlessArguments a = parseHeadlessArguments(
            {"--emulate", "--mqtt", "mqtt://h", "--mqtt-homeassistant"}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(a.options.emulate && a.mqtt.homeAssistant && !a.help);
        // Help on its own must not be answered with a complaint about the missing port, hence the
        // check of the error after it.
        QVERIFY(parseHeadlessArguments({"-h"}, &error).help);
        QVERIFY(error.isEmpty());
    }

    // A name twice would leave the second row never read.
    void eachNameOnce()
    {
        HeadlessArguments out;
        QSet<QString> names;
        for (const OptionRow &row : headlessArgumentRows(out)) {
            // Checked before inserting, because a set silently ignores a name it already holds.
            QVERIFY2(!names.contains(row.name), qPrintable(row.name));
            names.insert(row.name);
        }
    }
};

ORTAVIX_TEST(HeadlessArgumentsTest)
#include "headless_arguments_test.moc"
