#pragma once

#include <QStringList>

// `ortavix --headless --port DEVICE [--dir DIR] [--speed BAUD] …` or
// `ortavix --headless --emulate …`: the service, without a display.
// arguments: the command line but the program's name and "--headless", in
// any order. Runs until SIGTERM or SIGINT (status 0); SIGHUP reads the
// settings again. --help: the usage on standard output, status 0. Bad
// arguments or a device that is no serial port: what is wrong and the usage
// on standard error, status 2.
int runHeadlessCommand(int argc, char **argv, const QStringList &arguments);
