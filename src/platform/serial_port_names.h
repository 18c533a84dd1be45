#pragma once

#include "platform/serial_service.h"

#include <QString>

// The device a port name opens. "COMn" (any case, n >= 1) is the system's n-th
// serial port, /dev/ttyS(n-1) on Linux, so names saved on another system keep
// a meaning; a path is used as it stands; any other name is a device under /dev.
QString serialDevicePath(const QString &name);

// Ports sorted by name as text, ignoring case ("ttyS10" before "ttyS2"), each
// name once.
QList<SerialPortEntry> sortPorts(QList<SerialPortEntry> ports);
