#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// tools/boxsim as a child process: a simulated box on a pseudo-terminal.
// It always runs with a log in a temporary directory, so that the bytes the
// box received can be read back.
class BoxSimProcess
{
public:
    explicit BoxSimProcess(QStringList options = {});
    ~BoxSimProcess(); // stops the box if it still runs
    BoxSimProcess(const BoxSimProcess &) = delete;
    BoxSimProcess &operator=(const BoxSimProcess &) = delete;

    // Starts the box and waits for the device path it prints. Empty when the
    // box did not start in time; failure() then says why.
    QString start(int timeoutMs = 10000);

    QString devicePath() const { return m_devicePath; }
    QString failure() const { return m_failure; }
    QString logPath() const;
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Every byte the box has received so far, in order, with the time it
    // arrived (ms since the box started).
    struct ReceivedByte {
        qint64 ms;
        char byte;
    };
    QList<ReceivedByte> receivedBytes() const;
    // The same bytes run together.
    QByteArray received() const;
    // The box's outputs after the last output letter, "000000" before any:
    // one '0' or '1' per output, output 1 first.
    QString outputs() const;

    // Why an output letter reached the box before it had answered all five
    // inputs (the fifth request answered latencyMs after it arrived); empty
    // when none did.
    QString letterBeforeEveryAnswer(int latencyMs) const;

    // SIGTERM and wait; the exit code, or -1 if the box crashed or had to be killed.
    int stop(int timeoutMs = 5000);
    // Ends the box at once, as a device that vanishes.
    void kill();

private:
    QStringList m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_devicePath;
    QString m_failure;
};
