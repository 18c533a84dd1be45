/*
 * Compares two pinout readings through a fixed table, whose order is the order of the changes
 * returned.
 */
#include "platform/modem_lines.h"

QList<ModemLineChange> modemLineChanges(QSerialPort::PinoutSignals before,
                                        QSerialPort::PinoutSignals after)
{
    static constexpr struct {
        ModemLine line;
        QSerialPort::PinoutSignal pin;
    } watched[] = {
        {ModemLine::Cts, QSerialPort::ClearToSendSignal},
        {ModemLine::Dsr, QSerialPort::DataSetReadySignal},
        {ModemLine::Rlsd, QSerialPort::DataCarrierDetectSignal},
    };
    QList<ModemLineChange> changes;
    for (const auto &w : watched) {
        const bool was = before.testFlag(w.pin);
        const bool is = after.testFlag(w.pin);
        // CTS going from off to on gives {Cts, true}; a line that changed and came back between
        // the readings gives nothing.
        if (was != is)
            changes.append({w.line, is});
    }
    return changes;
}
