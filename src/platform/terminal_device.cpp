/*
 * Judges by file type and device number whether a path can be a serial port. notATerminalReason
 * sorts out what is not a character device by its stat mode, then hands the driver table and the
 * device number to terminalDriverOwns. An empty result means no objection, which covers both a
 * terminal and a check that could not be made, as on systems other than Linux.
 */
#include "platform/terminal_device.h"

#include <QFile>
#include <QList>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

bool terminalDriverOwns(const QByteArray &driverTable, unsigned major, unsigned minor)
{
    // "serial  /dev/ttyS  4  64-95  serial": name, node, major, minors, type.
    for (const QByteArray &line : driverTable.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4)
            continue;
        bool ok = false;
        // toUInt gives 0 for text it cannot parse, which would match major 0, so ok is tested as
        // well.
        if (fields[2].toUInt(&ok) != major || !ok)
            continue;
        const QList<QByteArray> range = fields[3].split('-');
        bool lowOk = false;
        // A single minor such as "0" has no upper end to parse, so highOk starts true and high
        // equals low. In "64-95" both 64 and 95 belong to the range.
        bool highOk = true;
        const unsigned low = range[0].toUInt(&lowOk);
        const unsigned high = range.size() > 1 ? range[1].toUInt(&highOk) : low;
        if (lowOk && highOk && minor >= low && minor <= high)
            return true;
    }
    return false;
}

QString notATerminalReason(const QString &path)
{
#ifdef Q_OS_LINUX
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("это папка, а не последовательный порт");
    if (S_ISREG(st.st_mode))
        return QStringLiteral("это обычный файл, а не последовательный порт");
    if (!S_ISCHR(st.st_mode))
        return QStringLiteral("это не устройство последовательного порта");
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly))
        return {};
    const QByteArray table = drivers.readAll();
    if (table.isEmpty() || terminalDriverOwns(table, ::major(st.st_rdev), ::minor(st.st_rdev)))
        return {};
    return QStringLiteral("это устройство %1:%2, но не терминал (не последовательный порт)")
        .arg(::major(st.st_rdev))
        .arg(::minor(st.st_rdev));
#else
    Q_UNUSED(path);
    return {};
#endif
}
