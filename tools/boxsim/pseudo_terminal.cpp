#include "pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace boxsim {
namespace {

bool fail(std::string *error, const char *what)
{
    *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(std::string *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail(error, "posix_openpt");
    if (::grantpt(m_master) != 0)
        return fail(error, "grantpt");
    if (::unlockpt(m_master) != 0)
        return fail(error, "unlockpt");
    const char *name = ::ptsname(m_master);
    if (!name)
        return fail(error, "ptsname");
    m_path = name;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail(error, "open slave");
    // Raw, so that reply bytes such as 0x03, 0x0A, 0x0D or 0x11 reach a client
    // that does not set up the terminal itself, and requests are not echoed.
    termios t{};
    if (::tcgetattr(m_slave, &t) != 0)
        return fail(error, "tcgetattr");
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    if (::tcsetattr(m_slave, TCSANOW, &t) != 0)
        return fail(error, "tcsetattr");
    return true;
}

} // namespace boxsim
