/*
 * Opens a pseudo-terminal pair and works its master side with non-blocking calls. Sending,
 * receiving and waiting for the slave's queue each set one deadline and let poll sleep for what is
 * left of it, so many partial transfers do not stretch the limit. A failed step in the constructor
 * leaves the descriptors at -1, which the other methods check before use.
 */
#include "support/pseudo_terminal.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
int remainingMs(const QDeadlineTimer &deadline)
{
    // poll takes a negative time-out as endless, so the value is kept at 0 or above.
    return int(qMax<qint64>(deadline.remainingTime(), 0));
}
} // namespace

PseudoTerminal::PseudoTerminal()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    termios raw{};
    const char *name = nullptr;
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || (name = ::ptsname(fd)) == nullptr ||
        ::tcgetattr(fd, &raw) != 0) {
        ::close(fd);
        return;
    }
    // On Linux the master's termios calls set the line discipline of the slave.
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    m_slavePath = QString::fromLocal8Bit(name);
    m_master = fd;
    // Held from the start: opened later, after the port set exclusive use, it
    // would be refused to anyone but root.
    m_slaveWatch = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
    if (m_slaveWatch >= 0)
        ::close(m_slaveWatch);
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    const QDeadlineTimer deadline(5000);
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // EAGAIN means the terminal's buffer is full and EINTR that a signal cut in; both go on to
        // the poll below and then try again.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, remainingMs(deadline)) <= 0)
            return false;
    }
    return done == bytes.size();
}

QByteArray PseudoTerminal::read(qsizetype count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray got;
    while (m_master >= 0 && got.size() < count) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(deadline)) <= 0)
            break;
        char buf[4096];
        // Asks for no more than is still missing, so bytes beyond count stay in the terminal for
        // the next call.
        const ssize_t n =
            ::read(m_master, buf, size_t(qMin<qsizetype>(sizeof buf, count - got.size())));
        if (n > 0)
            got.append(buf, n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break; // EIO: nobody holds the near side
    }
    return got;
}

bool PseudoTerminal::waitUntilSlaveHolds(int count, int timeoutMs)
{
    if (m_slaveWatch < 0)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        int queued = 0;
        // Counts the waiting bytes without taking them from the queue.
        if (::ioctl(m_slaveWatch, TIOCINQ, &queued) != 0)
            return false;
        if (queued >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        // Readable once the first bytes land; the rest follow at once.
        pollfd p{m_slaveWatch, POLLIN, 0};
        ::poll(&p, 1, queued > 0 ? 1 : remainingMs(deadline));
    }
}

int PseudoTerminal::lineSpeed() const
{
    return m_master >= 0 ? terminalOutputSpeed(m_master) : -1;
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // The destructor closes the master too; the -1 keeps a descriptor from being closed twice.
    m_master = -1;
}
