#pragma once

#include "platform/serial_service.h"

#include <QList>
#include <QSerialPort>

struct ModemLineChange {
    ModemLine line;
    bool on;
    friend bool operator==(const ModemLineChange &, const ModemLineChange &) = default;
};

// The watched lines whose state differs between two readings, in the order
// CTS, DSR, RLSD.
QList<ModemLineChange> modemLineChanges(QSerialPort::PinoutSignals before,
                                        QSerialPort::PinoutSignals after);
