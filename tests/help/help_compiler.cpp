/*
 * Writes the source text to a file beside the requested output and runs the help compiler on it as
 * a child process, turning the way it ends into a bool.
 */
#include "help_compiler.h"

#include <QFile>
#include <QProcess>

bool compileHelp(const QString &source, const QString &outputPath, const QStringList &options,
                 QString *message)
{
#ifdef ORTAVIX_HLPC_PATH
    const QString sourcePath = outputPath + QStringLiteral(".hlpsrc");
    QFile file(sourcePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0) {
        if (message)
            *message = file.errorString();
        return false;
    }
    file.close();
    QProcess hlpc;
    hlpc.start(QStringLiteral(ORTAVIX_HLPC_PATH),
               QStringList(options) << sourcePath << QStringLiteral("-o") << outputPath);
    const bool done = hlpc.waitForFinished(30000);
    if (message)
        *message = QString::fromUtf8(hlpc.readAllStandardError());
    // A wait that fails or passes 30 seconds, a crash and a nonzero exit code each count as
    // failure.
    return done && hlpc.exitStatus() == QProcess::NormalExit && hlpc.exitCode() == 0;
#else
    Q_UNUSED(source)
    Q_UNUSED(outputPath)
    Q_UNUSED(options)
    if (message)
        *message = QStringLiteral("the help compiler was not built");
    return false;
#endif
}
