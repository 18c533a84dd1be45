#pragma once

#include "platform/serial_access.h"

#include <QSerialPort>
#include <QString>
#include <optional>

// Texts of failing port calls, as the user sees them.
namespace serialerror {
inline QString noSuchPort()
{
    return QStringLiteral("Попытка открыть несуществующий COM-порт");
}
inline QString portInUse()
{
    return QStringLiteral("Порт занят другой программой");
}
inline QString writeFailed()
{
    return QStringLiteral("Ошибка записи в порт");
}
inline QString readFailed()
{
    return QStringLiteral("Ошибка чтения из порта");
}

// A device this user may not open: what to do about it. Joining the group
// helps only where the group may read and write it.
QString noAccess(const QString &device, const DeviceOwnership &ownership);

// The text for a failed open. Qt's lock and a busy device both say
// PermissionError; denied, who may open the device, tells the case where the
// user may not use the device at all, which deserves to be said plainly.
// Causes that fit neither text keep the nearest one and add what the system
// said.
QString openFailureText(QSerialPort::SerialPortError error, const QString &device,
                        const QString &systemText, const std::optional<DeviceOwnership> &denied);
} // namespace serialerror
