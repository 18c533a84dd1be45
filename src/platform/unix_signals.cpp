/*
 * Carries Unix signals out of the asynchronous handler to the event loop. watch makes the socket
 * pair once, puts its second end in writeEnd and only then installs passSignalOn. A caught signal
 * becomes one byte, which wakes the notifier, and readPending emits it as received.
 */
#include "platform/unix_signals.h"

#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int writeEnd = -1; // the handler's end of the one watcher's socket pair

extern "C" void passSignalOn(int signalNumber)
{
    // The handler may interrupt code between a failing call and its look at errno, so the value is
    // put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe drops the signal: the same one is already waiting.
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

UnixSignals::UnixSignals(QObject *parent) : QObject(parent) {}

UnixSignals::~UnixSignals()
{
    if (m_sockets[0] < 0)
        return;
    // Cleared before the closes: the handlers stay installed, and a late signal must not write
    // into a descriptor number that has been reused.
    writeEnd = -1;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

bool UnixSignals::watch(std::initializer_list<int> signalNumbers, QString *error)
{
    if (m_sockets[0] < 0) {
        // Non-blocking at both ends: the handler must not hang on a full buffer, and the loop in
        // readPending ends when a read finds nothing more.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        writeEnd = m_sockets[1];
        m_notifier = new QSocketNotifier(m_sockets[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readPending);
    }
    for (int signalNumber : signalNumbers) {
        struct sigaction action {
        };
        action.sa_handler = passSignalOn;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    return true;
}

void UnixSignals::readPending()
{
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(m_sockets[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            emit received(bytes[i]);
}
