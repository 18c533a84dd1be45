#include "service/headless_command.h"

#include "core/regional_settings.h"
#include "engine/engine.h"
#include "network/http_serving.h"
#include "network/mqtt_publishing.h"
#include "platform/clock.h"
#include "platform/qt_serial_service.h"
#include "platform/serial_port_names.h"
#include "platform/service_manager.h"
#include "platform/stream_error_report.h"
#include "platform/system_error_text.h"
#include "platform/terminal_device.h"
#include "platform/tone.h"
#include "platform/unix_signals.h"
#include "service/headless_arguments.h"
#include "service/headless_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>

namespace {
// Bad arguments and a "port" that can never be one: a restart would not help.
constexpr int ConfigurationStatus = 2;

void printUsage(FILE *to)
{
    std::fputs(HeadlessUsage, to);
    std::fputs(MqttOptionsUsage, to);
    std::fputs(HttpOptionsUsage, to);
    std::fputs(HeadlessHelpLine, to);
}

void sayError(const QString &text)
{
    std::fprintf(stderr, "ortavix: %s\n", text.toUtf8().constData());
}

// The HTTP server's chart picture draws text, which takes the GUI's fonts:
// then a GUI application, on no display.
std::unique_ptr<QCoreApplication> makeServiceApplication(int &argc, char **argv,
                                                         const QStringList &arguments)
{
    const bool serving = std::any_of(arguments.begin(), arguments.end(), [](const QString &a) {
        return a == QLatin1String("--http") || a.startsWith(QLatin1String("--http="));
    });
    if (!serving)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}
} // namespace

int runHeadlessCommand(int argc, char **argv, const QStringList &arguments)
{
    // The service needs none of GLib's desktop integration, and Qt's own
    // event loop makes a third fewer system calls for each request to the box.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    const std::unique_ptr<QCoreApplication> application =
        makeServiceApplication(argc, argv, arguments);
    QCoreApplication &app = *application;
    QString fault;
    const HeadlessArguments parsed = parseHeadlessArguments(arguments, &fault);
    if (parsed.help) {
        printUsage(stdout);
        return 0;
    }
    if (!fault.isEmpty()) {
        sayError(fault);
        printUsage(stderr);
        return ConfigurationStatus;
    }
    // Files named on the command line are where it was started.
    std::optional<MqttSetup> mqttSetup;
    if (parsed.mqtt.address) {
        mqttSetup = mqttSetupFrom(
            parsed.mqtt, defaultMqttTopicPrefix(parsed.options.device, parsed.options.emulate),
            fault);
        if (!mqttSetup) {
            sayError(fault);
            return ConfigurationStatus;
        }
    }
    std::optional<HttpSetup> httpSetup;
    if (parsed.http.enabled) {
        httpSetup = httpSetupFrom(parsed.http, fault);
        if (!httpSetup) {
            sayError(fault);
            return ConfigurationStatus;
        }
        if (const QString warning = httpExposureWarning(parsed.http); !warning.isEmpty())
            sayError(warning);
    }
    if (!parsed.dir.isEmpty() && !QDir::setCurrent(parsed.dir)) {
        sayError(QStringLiteral("нет каталога %1").arg(parsed.dir));
        return 1;
    }
    if (!parsed.options.device.isEmpty()) {
        const QString reason = notATerminalReason(serialDevicePath(parsed.options.device));
        if (!reason.isEmpty()) {
            sayError(
                QStringLiteral("%1: %2; служба не запущена").arg(parsed.options.device, reason));
            return ConfigurationStatus;
        }
    }
    useRegionalNumbers();

    UnixSignals signalWatcher;
    QString error;
    if (!signalWatcher.watch({SIGTERM, SIGINT, SIGHUP}, &error)) {
        sayError(withRussianErrorTexts(error));
        return 1;
    }

    PlatformServices platform;
    platform.clock = std::make_unique<SystemClock>();
    QString toneChosen;
    platform.tone = makeSystemTone(QStringLiteral("default"), &toneChosen);
    platform.errors = std::make_unique<StreamErrorReport>(stderr);
    platform.errors->report(toneChosen);
    // Its line changes go to a log, not a status box: a tenth of a second is
    // soon enough, and a board wakes a fifth as often for them.
    platform.serial = std::make_unique<QtSerialService>(100);
    HeadlessService service(parsed.options, std::move(platform), makeSystemServiceManager());
    SystemClock publishersClock;
    StreamErrorReport mqttReport(stderr);
    MqttPublishing mqtt;              // gone before the service: "offline" first
    std::unique_ptr<HttpServer> http; // taken before polling: a port in use stops here
    if (httpSetup) {
        http = listenForHttp(httpSetup->options, fault);
        if (!http) {
            sayError(fault);
            return ConfigurationStatus;
        }
    }
    QObject::connect(&signalWatcher, &UnixSignals::received, &app, [&](int signalNumber) {
        if (signalNumber == SIGHUP) {
            // The engine's snapshots, all the publishers read, take the new
            // scales; a refused file leaves them as they are.
            service.reloadSettings();
            return;
        }
        service.stop();
        http.reset();
        if (mqtt.publisher)
            finishMqttPublishing(*mqtt.publisher, service.engine().link());
        mqtt = {};
        QCoreApplication::exit(0);
    });
    service.start();
    if (http) {
        serveEngine(*http, *httpSetup, service.engine(), publishersClock);
        sayError(QStringLiteral("HTTP: %1").arg(httpServerUrl(*http)));
    }
    if (mqttSetup) {
        mqtt = startMqttPublishing(std::move(*mqttSetup), service.engine().live());
        QObject::connect(mqtt.client.get(), &MqttClient::stateChanged, &app,
                         [&mqttReport](const QString &text) { mqttReport.report(text); });
    }
    return app.exec();
}
