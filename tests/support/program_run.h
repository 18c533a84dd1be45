#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// The program as a script or a service starts it: a child process with no
// display of any kind in its environment.
QProcessEnvironment environmentWithoutDisplay();

struct ProgramRun {
    int status = -1; // -1 when it crashed or did not end within a minute
    QByteArray out, err;
};

// Runs the program with the arguments to its end.
ProgramRun runProgramWithoutDisplay(const QStringList &arguments);
