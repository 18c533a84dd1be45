#include "platform/serial_errors.h"

namespace serialerror {
namespace {
QString withCause(const QString &text, const QString &cause, const QString &systemText)
{
    QString out = text + QStringLiteral(": ") + cause;
    if (!systemText.isEmpty())
        out += QStringLiteral(" (") + systemText + u')';
    return out;
}
} // namespace

QString openFailureText(QSerialPort::SerialPortError error, const QString &device,
                        const QString &systemText, const std::optional<QString> &deniedGroup)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return noSuchPort();
    case QSerialPort::PermissionError:
        return deniedGroup ? noAccess(device, *deniedGroup) : portInUse();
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
