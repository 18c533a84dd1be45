#include "app/csv_command.h"
#include "app/desktop_mqtt.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "app/translations.h"
#include "engine/engine_options.h"
#include "service/headless_command.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // A day file as CSV for scripts: no display, no windows.
    if (argc >= 2 && qstrcmp(argv[1], "--csv") == 0) {
        QCoreApplication app(argc, argv);
        if (argc != 3) {
            std::fputs("usage: ortavix --csv DAYFILE\n", stderr);
            return 2;
        }
        return runCsvCommand(QString::fromLocal8Bit(argv[2]));
    }

    // The service: polling, rules and the day's log, without a display.
    if (argc >= 2 && qstrcmp(argv[1], "--headless") == 0)
        return runHeadlessCommand(argc, argv);

    // Ours are looked at before Qt takes its own, so that a bad value is
    // refused without a display; the rest are Qt's or ignored.
    EngineOptions engineOptions;
    MqttOptions mqttOptions;
    QString mqttError;
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    for (qsizetype i = 1; i < args.size(); ++i) {
        const MqttOptionTaken mqtt = takeMqttOption(args, i, mqttOptions, mqttError);
        if (mqtt == MqttOptionTaken::Taken)
            continue;
        if (mqtt == MqttOptionTaken::BadValue ||
            takeEngineOption(args, i, engineOptions) == OptionTaken::BadValue) {
            if (!mqttError.isEmpty())
                std::fprintf(stderr, "ortavix: %s\n", mqttError.toUtf8().constData());
            std::fputs("usage: ortavix [--log-every SECONDS] [--cycle-ms N] [--mqtt URL ...]\n",
                       stderr);
            std::fputs(EngineOptionsUsage, stderr);
            std::fputs(MqttOptionsUsage, stderr);
            return 2;
        }
    }
    std::optional<MqttSetup> mqttSetup;
    if (mqttError = mqttOptionsConflict(mqttOptions); mqttError.isEmpty() && mqttOptions.address)
        mqttSetup = mqttSetupFrom(mqttOptions, QString(), mqttError);
    if (!mqttError.isEmpty()) {
        std::fprintf(stderr, "ortavix: %s\n", mqttError.toUtf8().constData());
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ortavix"));
    // Lets the desktop match the windows to the menu entry (icon, name).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ortavix.Ortavix"));
    // Hidden windows must not keep the program alive once the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    installRussianTranslations(app);

    Program program(systemServices());
    program.start();
    applyEngineOptions(*program.engine, engineOptions);
    std::unique_ptr<MqttClient> mqtt; // gone before the program: "offline" first
    if (mqttSetup)
        mqtt = startDesktopMqtt(program, std::move(*mqttSetup), !mqttOptions.topicPrefix.isEmpty());
    QObject::connect(program.windows.mainWindow, &MainWindow::closed, &app,
                     &QCoreApplication::quit);
    program.windows.mainWindow->show();
    return app.exec();
}
