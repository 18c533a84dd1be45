#include "app/csv_command.h"
#include "app/desktop_http.h"
#include "app/desktop_mqtt.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "app/translations.h"
#include "network/common_options.h"
#include "service/headless_command.h"

#include <QApplication>

#include <cstdio>

namespace {

const char Usage[] =
    "Использование:\n"
    "  ortavix [--log-every СЕКУНДЫ] [--cycle-ms N] [--mqtt URL ...] [--http ПОРТ ...]\n"
    "      окно программы;\n"
    "      --log-every СЕКУНДЫ  переписывать файл детализации не чаще, 1..86400\n"
    "                           (секунды между записями хранятся в журнале рядом с ним);\n"
    "      --cycle-ms N         опрашивать пять входов не чаще раза в N мс, 0..60000\n"
    "                           (0: так быстро, как отвечает блок)\n";

const char UsageOfTheRest[] =
    "  ortavix --csv ФАЙЛ\n"
    "      файл детализации в формате CSV на стандартный вывод, без окна\n"
    "  ortavix --headless [ПАРАМЕТРЫ]\n"
    "      служба без экрана; её параметры: ortavix --headless --help\n"
    "  ortavix --help\n"
    "      эта справка\n";

void printUsage(FILE *to)
{
    std::fputs(Usage, to);
    std::fputs(MqttOptionsUsage, to);
    std::fputs(HttpOptionsUsage, to);
    std::fputs(UsageOfTheRest, to);
}

bool asksForHelp(const char *word)
{
    return qstrcmp(word, "--help") == 0 || qstrcmp(word, "-h") == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The service: polling, rules and the day's log, without a display.
    // "--headless" may come anywhere among its options.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--headless") != 0)
            continue;
        QStringList serviceArgs;
        for (int j = 1; j < argc; ++j)
            if (j != i)
                serviceArgs << QString::fromLocal8Bit(argv[j]);
        return runHeadlessCommand(argc, argv, serviceArgs);
    }

    // Usage without a display, for the window's and the CSV's command lines.
    for (int i = 1; i < argc; ++i) {
        if (asksForHelp(argv[i])) {
            printUsage(stdout);
            return 0;
        }
    }

    // A day file as CSV for scripts: no display, no windows.
    if (argc >= 2 && qstrcmp(argv[1], "--csv") == 0) {
        QCoreApplication app(argc, argv);
        if (argc != 3) {
            std::fputs("ortavix: после --csv нужно имя одного файла детализации\n", stderr);
            printUsage(stderr);
            return 2;
        }
        return runCsvCommand(QString::fromLocal8Bit(argv[2]));
    }

    // Ours are looked at before Qt takes its own, so that a bad value is
    // refused without a display; the rest are Qt's or ignored.
    EngineOptions engineOptions;
    MqttOptions mqttOptions;
    HttpOptions httpOptions;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<OptionFault> fault =
            readOptions(args, commonOptionRows(engineOptions, mqttOptions, httpOptions),
                        UnknownWords::Skipped)) {
        const QString optionError =
            fault->text.isEmpty() ? QStringLiteral("%1: недопустимое значение").arg(fault->name)
                                  : fault->text;
        std::fprintf(stderr, "ortavix: %s\n", optionError.toUtf8().constData());
        printUsage(stderr);
        return 2;
    }
    std::optional<MqttSetup> mqttSetup;
    QString mqttError = mqttOptionsConflict(mqttOptions);
    if (mqttError.isEmpty() && mqttOptions.address)
        mqttSetup = mqttSetupFrom(mqttOptions, QString(), mqttError);
    if (!mqttError.isEmpty()) {
        std::fprintf(stderr, "ortavix: %s\n", mqttError.toUtf8().constData());
        return 2;
    }
    std::optional<HttpSetup> httpSetup;
    QString httpError = httpOptionsConflict(httpOptions);
    if (httpError.isEmpty() && httpOptions.enabled)
        httpSetup = httpSetupFrom(httpOptions, httpError);
    if (!httpError.isEmpty()) {
        std::fprintf(stderr, "ortavix: %s\n", httpError.toUtf8().constData());
        return 2;
    }
    if (const QString warning = httpExposureWarning(httpOptions); !warning.isEmpty())
        std::fprintf(stderr, "ortavix: %s\n", warning.toUtf8().constData());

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
    MqttPublishing mqtt; // gone before the program: "offline" first
    if (mqttSetup)
        mqtt = startDesktopMqtt(program, std::move(*mqttSetup), !mqttOptions.topicPrefix.isEmpty());
    std::unique_ptr<HttpServer> http; // gone before the program
    if (httpSetup)
        http = startDesktopHttp(program, *httpSetup);
    QObject::connect(program.windows.mainWindow, &MainWindow::closed, &app,
                     &QCoreApplication::quit);
    program.windows.mainWindow->show();
    return app.exec();
}
