/*
 * Turns the HTTP command-line options into an HttpOptions and judges the result. The rows from
 * httpOptionRows write into the caller's struct as each value is accepted, and only a good
 * "--http" value sets enabled. Checks that involve two options wait for httpOptionsConflict and
 * httpExposureWarning, which read the struct and so belong after the whole command line has been
 * parsed.
 */
#include "network/http_options.h"

#include <QRegularExpression>

const char *const HttpOptionsUsage =
    "  --http [АДРЕС:]ПОРТ  страница, JSON, CSV и метрики Prometheus по HTTP, только\n"
    "                       для чтения; без адреса - только на 127.0.0.1\n"
    "  --http-token-file ФАЙЛ  ключ доступа к HTTP, в файле, который читает только\n"
    "                       владелец; с ним запрос без ключа получает 401\n"
    "  --http-host ИМЯ      имя этой машины, под которым к ней обращаются по HTTP,\n"
    "                       кроме её адреса и localhost (можно несколько раз)\n";

namespace {

// "PORT", "ADDR:PORT", "[IPv6]:PORT".
bool parseListenAddress(const QString &value, HttpOptions &options)
{
    // Group 1 is the address, empty when none is given, and group 2 the port: "[::1]:8080" gives
    // "[::1]" and "8080". An IPv6 address without brackets does not match, since its own colons
    // could not be told from the port's.
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:(\[[0-9A-Fa-f:.]+\]|[0-9.]+|\*):)?([0-9]{1,5})$)"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return false;
    // 0: a free port, said once listening (tests).
    const int port = m.captured(2).toInt();
    // Five digits reach 99999, so the pattern alone lets 70000 through.
    if (port > 65535)
        return false;
    QString host = m.captured(1);
    if (host == QLatin1String("*")) {
        options.address = QHostAddress(QHostAddress::Any);
    } else if (!host.isEmpty()) {
        if (host.startsWith(u'['))
            host = host.mid(1, host.size() - 2);
        QHostAddress address;
        if (!address.setAddress(host))
            return false;
        options.address = address;
    }
    options.port = quint16(port);
    return true;
}

QString noValue(const QString &name)
{
    return QStringLiteral("%1: не указано значение").arg(name);
}

} // namespace

// The returned rows hold lambdas that capture options by reference, so options must outlive them.
QList<OptionRow> httpOptionRows(HttpOptions &options)
{
    const auto listen = [&options](const QString &value, QString &fault) {
        if (value.isEmpty()) {
            fault = noValue(QStringLiteral("--http"));
            return false;
        }
        if (!parseListenAddress(value, options)) {
            fault = QStringLiteral("--http: неверный адрес «%1»; нужен ПОРТ или АДРЕС:ПОРТ "
                                   "(порт 1..65535, адрес IPv4, [IPv6] или *)")
                        .arg(value);
            return false;
        }
        // Set only once the value has parsed; httpOptionsConflict takes this flag as the sign that
        // "--http" was given.
        options.enabled = true;
        return true;
    };
    const auto token = [&options](const QString &value, QString &fault) {
        if (value.isEmpty()) {
            fault = noValue(QStringLiteral("--http-token-file"));
            return false;
        }
        // Only the path is kept; the file is not opened here.
        options.tokenFile = value;
        return true;
    };
    const auto host = [&options](const QString &value, QString &fault) {
        if (value.isEmpty()) {
            fault = noValue(QStringLiteral("--http-host"));
            return false;
        }
        // A name as a Host header gives it: letters, digits, dots and hyphens.
        static const QRegularExpression form(
            QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
        if (!form.match(value).hasMatch()) {
            fault = QStringLiteral("--http-host: неверное имя «%1»").arg(value);
            return false;
        }
        // Appended, so each repeat of the option adds a name.
        options.hostNames << value.toLower();
        return true;
    };
    return {
        {QStringLiteral("--http"), true, listen, noValue(QStringLiteral("--http"))},
        {QStringLiteral("--http-token-file"), true, token,
         noValue(QStringLiteral("--http-token-file"))},
        {QStringLiteral("--http-host"), true, host, noValue(QStringLiteral("--http-host"))},
    };
}

// With both a token file and a host name but no "--http", the token file is the one reported.
QString httpOptionsConflict(const HttpOptions &options)
{
    if (!options.enabled && !options.tokenFile.isEmpty())
        return QStringLiteral("--http-token-file: нужен --http [АДРЕС:]ПОРТ");
    if (!options.enabled && !options.hostNames.isEmpty())
        return QStringLiteral("--http-host: нужен --http [АДРЕС:]ПОРТ");
    return {};
}

QString httpExposureWarning(const HttpOptions &options)
{
    if (!options.enabled || options.address.isLoopback() || !options.tokenFile.isEmpty())
        return {};
    return QStringLiteral("предупреждение: HTTP слушает на %1 без --http-token-file; "
                          "показания увидит любой, кто достучится до этого адреса")
        .arg(options.address.toString());
}
