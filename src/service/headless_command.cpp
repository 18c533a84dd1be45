#include "service/headless_command.h"

#include "core/app_error.h"
#include "core/regional_settings.h"
#include "engine/engine.h"
#include "network/mqtt_publishing.h"
#include "platform/clock.h"
#include "platform/qt_serial_service.h"
#include "platform/serial_baud_rates.h"
#include "platform/stream_error_report.h"
#include "platform/tone.h"
#include "platform/unix_signals.h"
#include "service/headless_service.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

constexpr const char *Usage =
    "usage: ortavix --headless --port DEVICE [--dir DIR] [--speed BAUD] [--emulate]\n"
    "                          [--log-every SECONDS] [--cycle-ms N] [--mqtt URL ...]\n"
    "  --port DEVICE        the box's serial device, e.g. /dev/ttyUSB0\n"
    "  --dir DIR            where Ortavix.dat and the day files are (default: here)\n"
    "  --speed BAUD         the port's speed (default 9600)\n"
    "  --emulate            made-up sine waves instead of polling the box\n";

struct Arguments {
    HeadlessService::Options options;
    QString dir;
    MqttOptions mqtt;
    QString mqttError; // what is wrong with the MQTT options, if anything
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
        } else if (const MqttOptionTaken mqtt = takeMqttOption(args, i, out.mqtt, out.mqttError);
                   mqtt != MqttOptionTaken::NotOurs) {
            if (mqtt == MqttOptionTaken::BadValue)
                return false;
        } else if (takeEngineOption(args, i, out.options.engine) != OptionTaken::Taken) {
            return false;
        }
    }
    out.mqttError = mqttOptionsConflict(out.mqtt);
    return out.mqttError.isEmpty() && !out.options.device.isEmpty();
}

// The settings file for the MQTT readings' scales; the service has said
// already when it cannot be read.
std::optional<SettingsRecord> settingsIfReadable()
{
    try {
        return readSettingsRecord();
    } catch (const AppError &) {
        return std::nullopt;
    }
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
        if (!arguments.mqttError.isEmpty())
            std::fprintf(stderr, "ortavix: %s\n", arguments.mqttError.toUtf8().constData());
        std::fputs(Usage, stderr);
        std::fputs(EngineOptionsUsage, stderr);
        std::fputs(MqttOptionsUsage, stderr);
        std::fputs("  (service defaults: --log-every 60 --cycle-ms 100)\n", stderr);
        return 2;
    }
    // Files named on the command line are where it was started.
    std::optional<MqttSetup> mqttSetup;
    if (arguments.mqtt.address) {
        mqttSetup = mqttSetupFrom(
            arguments.mqtt,
            defaultMqttTopicPrefix(arguments.options.device, arguments.options.emulate),
            arguments.mqttError);
        if (!mqttSetup) {
            std::fprintf(stderr, "ortavix: %s\n", arguments.mqttError.toUtf8().constData());
            return 2;
        }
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
    SystemClock mqttClock;
    StreamErrorReport mqttReport(stderr);
    std::unique_ptr<MqttClient> mqtt; // gone before the service: "offline" first
    QObject::connect(&signalWatcher, &UnixSignals::received, &app, [&](int signalNumber) {
        if (signalNumber == SIGHUP) {
            service.reloadSettings();
            if (auto *publisher = mqtt ? mqtt->findChild<MqttPublisher *>() : nullptr)
                publisher->useReadings(
                    readingsFromSettings(service.engine().live(), settingsIfReadable()));
            return;
        }
        service.stop();
        mqtt.reset();
        QCoreApplication::exit(0);
    });
    service.start();
    if (mqttSetup) {
        const LiveValues &live = service.engine().live();
        mqtt = startMqttPublishing(std::move(*mqttSetup), live, mqttClock,
                                   readingsFromSettings(live, settingsIfReadable()));
        QObject::connect(mqtt.get(), &MqttClient::stateChanged, &app,
                         [&mqttReport](const QString &text) { mqttReport.report(text); });
    }
    return app.exec();
}
