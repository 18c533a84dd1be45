/*
 * Lists what an installation must hold and runs outside programs for the install tests. A command
 * that ends by itself goes through runToEnd, which blocks and hands back exit code and output. The
 * program under test goes through StartedProgram, which starts it in the constructor, learns from
 * its log when the main window is drawn and kills it in the destructor.
 */
#include "installed_program.h"

#include <QDeadlineTimer>
#include <QFileInfo>

QList<InstalledFile> expectedInstalledFiles()
{
    const QString appId = QStringLiteral("org.ortavix.Ortavix");
    QList<InstalledFile> files{
        {QStringLiteral("bin/ortavix"), InstalledFile::Program},
        {QStringLiteral("bin/ortavix-launcher"), InstalledFile::Program},
        {"share/applications/" + appId + ".desktop", InstalledFile::File},
        {"share/metainfo/" + appId + ".metainfo.xml", InstalledFile::File},
        {"share/icons/hicolor/scalable/apps/" + appId + ".svg", InstalledFile::File},
    };
    // Both places of %1 take the same number, so 16 gives the folder 16x16; the side is kept for
    // checking the image itself.
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        files.append({QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(side) + appId + ".png",
                      InstalledFile::Icon, side});
    files.append({QStringLiteral("share/ortavix/Ortavix.hlp"), InstalledFile::File});
    files.append({QStringLiteral("share/doc/ortavix/copyright"), InstalledFile::File});
    files.append(
        {QStringLiteral("lib/systemd/system/ortavix-headless@.service"), InstalledFile::File});
    return files;
}

Outcome runToEnd(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome outcome;
    // False also when the program could not be started. The exit code then stays -1, and the
    // output tells the reason.
    if (!process.waitForFinished(120000)) {
        outcome.output = program.toLocal8Bit() + ": " + process.errorString().toLocal8Bit();
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.output = process.readAll();
    // A crashed program has no meaningful exit code, so -1 stays and the callers' comparison with
    // 0 fails.
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.exitCode = process.exitCode();
    return outcome;
}

StartedProgram::StartedProgram(const QString &program, const QString &workingDirectory,
                               const QProcessEnvironment &environment)
{
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt's own trace of widget painting (Qt 6.4) names each window it draws.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(workingDirectory);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Returns at once; a failed start shows in waitForMainWindow.
    m_process.start(program, {});
}

StartedProgram::~StartedProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits for the end so that the process is gone before the caller's temporary home
        // directory is removed.
        m_process.waitForFinished();
    }
}

bool StartedProgram::waitForMainWindow(int timeoutMs)
{
    static const QByteArray drawn = QByteArrayLiteral("name=\"Form1\") at ");
    const QDeadlineTimer deadline(timeoutMs);
    if (!m_process.waitForStarted(int(deadline.remainingTime())))
        return false;
    while (true) {
        m_output += m_process.readAll();
        // Searches all the output so far on every round, because a line may arrive in pieces: one
        // without its line break is left until the rest has come.
        for (qsizetype at = m_output.indexOf("Drawing "); at >= 0;
             at = m_output.indexOf("Drawing ", at + 1)) {
            const qsizetype end = m_output.indexOf('\n', at);
            if (end >= 0 && m_output.mid(at, end - at).contains(drawn))
                return true;
        }
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // Wakes on new output, or after a second at most, to look again at the process and the
        // deadline.
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
}

QString StartedProgram::workingDirectory() const
{
    // Linux offers a process's directory as this link, which can be read only while the process
    // runs.
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(m_process.processId())).symLinkTarget();
}
