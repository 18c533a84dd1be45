#include "service/headless_command.h"

#include "core/regional_settings.h"
#include "platform/clock.h"
#include "platform/qt_serial_service.h"
#include "platform/serial_baud_rates.h"
#include "platform/stream_error_report.h"
#include "platform/tone.h"
#include "platform/unix_signals.h"
#include "service/headless_service.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

constexpr const char *Usage =
    "usage: ortavix --headless --port DEVICE [--dir DIR] [--speed BAUD] [--emulate]\n"
    "                          [--log-every SECONDS] [--cycle-ms N]\n"
    "  --port DEVICE        the box's serial device, e.g. /dev/ttyUSB0\n"
    "  --dir DIR            where Ortavix.dat and the day files are (default: here)\n"
    "  --speed BAUD         the port's speed (default 9600)\n"
    "  --emulate            made-up sine waves instead of polling the box\n";

struct Arguments {
    HeadlessService::Options options;
    QString dir;
};

// The arguments after "--headless"; false on anything else.
bool parse(const QStringList &args, Arguments &out)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--port") && hasValue) {
            out.options.device = args[++i];
        } else if (a == QLatin1String("--dir") && hasValue) {
            out.dir = args[++i];
        } else if (a == QLatin1String("--speed") && hasValue) {
            bool ok = false;
            out.options.baudRate = args[++i].toInt(&ok);
            if (!ok || std::find(kSerialBaudRates.begin(), kSerialBaudRates.end(),
                                 out.options.baudRate) == kSerialBaudRates.end())
                return false;
        } else if (a == QLatin1String("--emulate")) {
            out.options.emulate = true;
        } else if (takeEngineOption(args, i, out.options.engine) != OptionTaken::Taken) {
            return false;
        }
    }
    return !out.options.device.isEmpty();
}

} // namespace

int runHeadlessCommand(int argc, char **argv)
{
    // The service needs none of GLib's desktop integration, and Qt's own
    // event loop makes a third fewer system calls for each request to the box.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    Arguments arguments;
    if (!parse(QCoreApplication::arguments().mid(2), arguments)) {
        std::fputs(Usage, stderr);
        std::fputs(EngineOptionsUsage, stderr);
        std::fputs("  (service defaults: --log-every 60 --cycle-ms 100)\n", stderr);
        return 2;
    }
    if (!arguments.dir.isEmpty() && !QDir::setCurrent(arguments.dir)) {
        std::fprintf(stderr, "ortavix: нет каталога %s\n", qPrintable(arguments.dir));
        return 1;
    }
    useRegionalNumbers();

    UnixSignals signalWatcher;
    QString error;
    if (!signalWatcher.watch({SIGTERM, SIGINT, SIGHUP}, &error)) {
        std::fprintf(stderr, "ortavix: %s\n", error.toUtf8().constData());
        return 1;
    }

    PlatformServices platform;
    platform.clock = std::make_unique<SystemClock>();
    platform.tone = makeSystemTone();
    platform.errors = std::make_unique<StreamErrorReport>(stderr);
    // Its line changes go to a log, not a status box: a tenth of a second is
    // soon enough, and a board wakes a fifth as often for them.
    platform.serial = std::make_unique<QtSerialService>(100);
    HeadlessService service(arguments.options, std::move(platform));
    QObject::connect(&signalWatcher, &UnixSignals::received, &app, [&](int signalNumber) {
        if (signalNumber == SIGHUP) {
            service.reloadSettings();
            return;
        }
        service.stop();
        QCoreApplication::exit(0);
    });
    service.start();
    return app.exec();
}
