#pragma once

#include <QString>
#include <QStringList>

// Where a help file named without a directory is looked for, in order: the
// working directory (where the name alone leads), beside the program, and the
// data directory of an installed program.
QStringList helpFileCandidates(const QString &fileName, const QString &workingDir,
                               const QString &programDir);

// The first candidate that is a regular file, or an empty string.
QString findHelpFile(const QString &fileName, const QString &workingDir, const QString &programDir);
