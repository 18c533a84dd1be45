#pragma once

#include <QString>

// Whether a path that is there can be a serial port at all, told without
// opening it (an open raises a real port's modem lines). A regular file, a
// directory, a FIFO or a device that no terminal driver owns, such as
// /dev/null, is not one: then the reason, in Russian. Empty for a terminal,
// a missing path (it may yet appear) and whatever cannot be told.
QString notATerminalReason(const QString &path);

// The kernel's terminal drivers as /proc/tty/drivers lists them: true when
// the device number falls in one of their ranges.
bool terminalDriverOwns(const QByteArray &driverTable, unsigned major, unsigned minor);
