#pragma once

// `ortavix --headless --port DEVICE [--dir DIR] [--speed BAUD] [--emulate]`:
// the service, without a display. Runs until SIGTERM or SIGINT (status 0);
// SIGHUP reads the settings again. Bad arguments: the usage on standard
// error, status 2.
int runHeadlessCommand(int argc, char **argv);
