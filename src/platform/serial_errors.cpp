/*
 * Builds the user's text for a port that did not open, from Qt's error code, the system's message
 * and, for a permission error, who may open the device.
 */
#include "platform/serial_errors.h"

namespace serialerror {
namespace {
// Gives "text: cause (systemText)", leaving out the brackets when the system said nothing.
QString withCause(const QString &text, const QString &cause, const QString &systemText)
{
    QString out = text + QStringLiteral(": ") + cause;
    if (!systemText.isEmpty())
        out += QStringLiteral(" (") + systemText + u')';
    return out;
}
} // namespace

QString noAccess(const QString &device, const DeviceOwnership &ownership)
{
    // Both group bits must be set: 0660 leads to the advice to join the group, while 0640 and 0600
    // do not.
    if ((ownership.mode & 0060) == 0060)
        return QStringLiteral("Нет доступа к порту %1: пользователь должен входить в группу %2")
            .arg(device, ownership.group);
    // The mode is shown in octal, padded to three digits: 0600 gives "600" and 0 gives "000".
    return QStringLiteral("Нет доступа к порту %1: права %2, владелец %3, группа %4; "
                          "открыть его может только владелец")
        .arg(device, QString::number(ownership.mode, 8).rightJustified(3, u'0'), ownership.owner,
             ownership.group);
}

QString openFailureText(QSerialPort::SerialPortError error, const QString &device,
                        const QString &systemText, const std::optional<DeviceOwnership> &denied)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return noSuchPort();
    // Without ownership details a permission error is taken to mean that another program holds the
    // port.
    case QSerialPort::PermissionError: return denied ? noAccess(device, *denied) : portInUse();
    case QSerialPort::UnsupportedOperationError:
        // Not a terminal at all, or a driver that refuses the speed.
        return withCause(noSuchPort(),
                         device + QStringLiteral(" не принимает настройки последовательного порта"),
                         systemText);
    default:
        // A ttyS node without a UART behind it fails here with an I/O error.
        return withCause(noSuchPort(), QStringLiteral("не удалось открыть ") + device, systemText);
    }
}
} // namespace serialerror
