/*
 * Runs the simulated box as a child process and learns what it received from the log it writes.
 * start() waits for the first line on standard output, which is the device path. The query methods
 * read the log file afresh on each call, so they can be used while the box runs and after it has
 * ended.
 */
#include "support/boxsim_process.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// Complete lines of the box's log; a line still being written is left out.
QList<QByteArray> logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // Without a newline lastIndexOf gives -1, so the text is cut to nothing. After the cut, split
    // leaves one empty piece behind the last newline, which removeLast drops: "a\nb" becomes
    // "a\n", then "a" alone.
    text.truncate(text.lastIndexOf('\n') + 1);
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    return lines;
}

} // namespace

BoxSimProcess::BoxSimProcess(QStringList options) : m_options(std::move(options))
{
#ifdef __linux__
    // A test that crashes must not leave boxes running.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

BoxSimProcess::~BoxSimProcess()
{
    if (isRunning())
        stop();
}

QString BoxSimProcess::logPath() const
{
    return m_dir.filePath(QStringLiteral("received.log"));
}

QString BoxSimProcess::start(int timeoutMs)
{
#ifndef ORTAVIX_BOXSIM_PATH
    m_failure = QStringLiteral("boxsim was not built");
    return {};
#else
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary directory for the log");
        return {};
    }
    // Results of an earlier start must not show through if this one fails.
    m_devicePath.clear();
    m_failure.clear();
    m_process.setProgram(QStringLiteral(ORTAVIX_BOXSIM_PATH));
    m_process.setArguments(m_options + QStringList{QStringLiteral("--log"), logPath()});

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    m_process.start();
    timer.start(timeoutMs);
    // The conditions are checked again after each wake-up, because output may arrive before its
    // line is complete. Checking before the first exec() also covers a process that has already
    // failed to start.
    while (!m_process.canReadLine() && isRunning() && timer.isActive())
        loop.exec();
    QObject::disconnect(&m_process, nullptr, &loop, nullptr);

    if (m_process.canReadLine()) {
        m_devicePath = QString::fromLocal8Bit(m_process.readLine().trimmed());
        return m_devicePath;
    }
    // A box that still runs but printed nothing in time is not ended here; stop() or the
    // destructor does that.
    if (!isRunning())
        m_failure = QStringLiteral("boxsim ended (%1): %2")
                        .arg(m_process.exitCode())
                        .arg(QString::fromLocal8Bit(m_process.readAllStandardError()) +
                             m_process.errorString());
    else
        m_failure = QStringLiteral("boxsim printed no device path within %1 ms").arg(timeoutMs);
    return {};
#endif
}

QList<BoxSimProcess::ReceivedByte> BoxSimProcess::receivedBytes() const
{
    QList<ReceivedByte> bytes;
    for (const QByteArray &line : logLines(logPath())) {
        const QList<QByteArray> fields = line.split(' ');
        bool ok = false;
        // The second field is the byte in hexadecimal: "120 41" gives 'A' at 120 ms. A line whose
        // second field is missing or not hexadecimal is skipped.
        const uint byte = fields.value(1).toUInt(&ok, 16);
        if (ok)
            bytes.append({fields.value(0).toLongLong(), char(byte)});
    }
    return bytes;
}

QByteArray BoxSimProcess::received() const
{
    QByteArray bytes;
    for (const ReceivedByte &b : receivedBytes())
        bytes.append(b.byte);
    return bytes;
}

QString BoxSimProcess::letterBeforeEveryAnswer(int latencyMs) const
{
    int asked = 0;
    qint64 fifthAskedMs = -1;
    for (const auto &[ms, byte] : receivedBytes()) {
        if (byte >= '1' && byte <= '5') {
            // Only the fifth request sets the time; later ones do not move it.
            if (++asked == 5)
                fifthAskedMs = ms;
        } else if (QByteArray("AaBbCcDdEeFf").contains(byte)) {
            if (fifthAskedMs < 0)
                return QStringLiteral("a letter after %1 requests").arg(asked);
            // With a latency of 20 and the fifth request at 100 ms, a letter at 110 is reported as
            // 10 ms after it, while one at 120 is in order.
            if (ms < fifthAskedMs + latencyMs)
                return QStringLiteral("a letter %1 ms after the fifth request")
                    .arg(ms - fifthAskedMs);
            // The first letter settles the answer; later ones are not looked at.
            return {};
        }
    }
    return {};
}

QString BoxSimProcess::outputs() const
{
    const QList<QByteArray> lines = logLines(logPath());
    // Searched from the end, since the newest state stands last.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const qsizetype at = it->indexOf("outputs=");
        if (at >= 0)
            return QString::fromLatin1(it->mid(at + 8));
    }
    return QStringLiteral("000000");
}

int BoxSimProcess::stop(int timeoutMs)
{
    if (!isRunning())
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        // The box did not end on SIGTERM, so its exit code is not used.
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void BoxSimProcess::kill()
{
    m_process.kill();
    // Waiting lets QProcess notice the end, so that isRunning() is up to date afterwards.
    m_process.waitForFinished(5000);
}
