#include "help/help_location.h"

#include <QDir>
#include <QFileInfo>

QStringList helpFileCandidates(const QString &fileName, const QString &workingDir,
                               const QString &programDir)
{
    const QDir program(programDir);
    return {QDir(workingDir).filePath(fileName), program.filePath(fileName),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/ortavix/") + fileName))};
}

QString findHelpFile(const QString &fileName, const QString &workingDir, const QString &programDir)
{
    for (const QString &path : helpFileCandidates(fileName, workingDir, programDir)) {
        // Only a regular file (a link to one counts): reading a FIFO or a
        // device under the name would block.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
