#pragma once

#include <QString>
#include <QStringList>

// The device a port name opens. "COMn" (any case, n >= 1) is the system's n-th
// serial port, /dev/ttyS(n-1) on Linux, so names saved on another system keep
// a meaning; a path is used as it stands; any other name is a device under /dev.
QString serialDevicePath(const QString &name);

// Port names sorted as text, ignoring case ("ttyS10" before "ttyS2"), each once.
QStringList sortPortNames(QStringList names);
