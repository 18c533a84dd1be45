// The whole program emulating at the default 10 ms tick, once the chart
// scrolls: its CPU time as a share of one core, split into user and system
// time, with the wake-ups per second and how often a voltage box repainted.
// Run it under a display (xvfb-run) to count real painting; the first
// argument is the run length in seconds (default 20); a second argument
// "hidden" runs without showing the main window, to tell the tick's own cost
// from painting.

#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "chart/chart_image.h"
#include "engine/engine.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {
struct Usage {
    double user = 0, system = 0; // seconds
    long wakeUps = 0;            // voluntary context switches
};

Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u); // every thread, Qt's X event reader included
    return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6,
            double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6, u.ru_nvcsw};
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    QTemporaryDir dir; // settings and logs of this run stay out of the way
    QDir::setCurrent(dir.path());

    Program program(systemServices());
    program.start();
    MainWindow &main = *program.windows.mainWindow;
    Engine &engine = *program.engine;
    const bool hidden = argc > 2 && QByteArray(argv[2]) == "hidden";
    if (!hidden)
        main.show();
    engine.toggleEmulation(); // emulation on
    long ticks = 0;
    QObject::connect(engine.emulationTimer(), &QTimer::timeout, [&ticks] { ++ticks; });

    // Measure the steady state: from the first scroll of the chart on, when
    // every frame shows a moved picture.
    QEventLoop warmUp;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &warmUp, [&] {
        const int step = main.stepPixelsEdit->text().toInt();
        if (main.chartImage->chart().cursor.PlotX + 2 * step + 45 >= main.chartPanel->width())
            warmUp.quit();
    });
    poll.start(50);
    warmUp.exec();
    poll.stop();
    ticks = 0;
    PaintCounter counter;
    main.voltageEdit(1)->installEventFilter(&counter);

    QElapsedTimer wall;
    const Usage start = usage();
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const Usage end = usage();
    const double user = end.user - start.user, system = end.system - start.system;
    const double cpu = user + system;
    const double elapsed = wall.elapsed() / 1000.0;
    std::printf(
        "platform %s, %s, %.1f s: CPU %.2f s (user %.2f, system %.2f), share of one core %.1f %% "
        "(aim: under %.1f %%), %ld ticks, %.0f wake-ups a second (aim: under 110), "
        "%ld repaints of a voltage box\n",
        qPrintable(QGuiApplication::platformName()), hidden ? "hidden" : "shown", elapsed, cpu,
        user, system, 100.0 * cpu / elapsed, hidden ? 1.0 : 2.5, ticks,
        (end.wakeUps - start.wakeUps) / elapsed, counter.paints);
    return 0;
}
