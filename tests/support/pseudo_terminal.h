#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal whose master side the test holds as the far end of a
// serial line; the program opens slavePath() as its port. The line is raw from
// the start, so bytes sent before the port opens are not echoed back. The
// helper keeps a descriptor of its own on the near side, only to count what
// waits there.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0 && m_slaveWatch >= 0; }
    QString slavePath() const { return m_slavePath; }

    // The far end sends; false if not all bytes went out.
    bool write(const QByteArray &bytes);
    // What the far end receives: waits until count bytes arrived or timeoutMs
    // passed, and returns what arrived.
    QByteArray read(qsizetype count, int timeoutMs = 5000);
    // Waits until the near side holds count unread bytes that nobody has taken
    // yet (so a test can be sure they arrived before the port opens).
    bool waitUntilSlaveHolds(int count, int timeoutMs = 5000);
    // The line speed set on the near side, in bit/s; -1 if it cannot be read.
    int lineSpeed() const;
    // The far end hangs up, as a pulled USB adapter does.
    void closeMaster();

private:
    int m_master = -1;
    int m_slaveWatch = -1;
    QString m_slavePath;
};

// The output speed of a terminal in bit/s, custom rates included; -1 on error.
// Apart because the kernel's termios2 clashes with <termios.h>.
int terminalOutputSpeed(int fd);
