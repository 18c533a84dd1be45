/*
 * Runs this same executable again as a child, counts the lines it prints and kills it as soon as
 * the wanted number has been read.
 */
#include "support/killed_child.h"

#include <QCoreApplication>
#include <QProcess>

qint64 killChildAfter(const QString &name, const QStringList &arguments, int lines)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--child"), name} + arguments);
    if (!child.waitForStarted())
        return -1;
    qint64 last = -1;
    int read = 0;
    while (read < lines) {
        // A chunk of output may end in the middle of a line; the loop then waits again, up to a
        // minute for each chunk.
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            break;
        while (read < lines && child.canReadLine()) {
            last = child.readLine().trimmed().toLongLong();
            ++read;
        }
    }
    // Killed at once, wherever the child is in its next write.
    child.kill();
    child.waitForFinished();
    return read == lines ? last : -1;
}
