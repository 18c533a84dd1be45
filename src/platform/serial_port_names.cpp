/*
 * Turns port names into device paths and puts port lists in order. COM aliases are recognised by
 * comPortNumber, whose 0 means that the name is to be treated as an ordinary one.
 */
#include "platform/serial_port_names.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// The number n of "COMn", or 0 where the name is no such alias.
int comPortNumber(const QString &name)
{
    // The first digit may not be zero, so "COM0" and "COM01" are no aliases.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    // A number too large for int also gives 0 instead of a wrong device.
    return ok ? n : 0;
}
} // namespace

QString serialDevicePath(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // "COM1" becomes /dev/ttyS0 and "com3" /dev/ttyS2.
    if (const int n = comPortNumber(name))
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    // The same rule QSerialPort applies, so the path we report is the one opened.
    if (name.startsWith(u'/') || name.startsWith(QLatin1String("./")) ||
        name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
#endif
}

QList<SerialPortEntry> sortPorts(QList<SerialPortEntry> ports)
{
    std::stable_sort(ports.begin(), ports.end(),
                     [](const SerialPortEntry &a, const SerialPortEntry &b) {
                         // Names differing only in case are ordered by exact comparison, so equal
                         // names end up adjacent, as std::unique needs. The stable sort keeps the
                         // entry listed first among duplicates.
                         const int byText = QString::compare(a.name, b.name, Qt::CaseInsensitive);
                         return byText != 0 ? byText < 0 : a.name < b.name;
                     });
    ports.erase(std::unique(ports.begin(), ports.end(),
                            [](const SerialPortEntry &a, const SerialPortEntry &b) {
                                return a.name == b.name;
                            }),
                ports.end());
    return ports;
}
