/*
 * Starts the program as a child process and gathers its exit code and both output streams once it
 * has ended.
 */
#include "support/program_run.h"

#include <QProcess>

QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    return env;
}

ProgramRun runProgramWithoutDisplay(const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(environmentWithoutDisplay());
    p.start(ORTAVIX_PROGRAM_PATH, arguments);
    ProgramRun run;
    // A failed start, a crash or a time-out returns the untouched run, with status -1 and both
    // streams empty.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}
