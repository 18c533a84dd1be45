/*
 * Asks the kernel for a terminal's output speed through termios2; off Linux it gives -1.
 */
#include "support/pseudo_terminal.h"

#ifdef __linux__
#include <asm/termbits.h>
#include <sys/ioctl.h>

int terminalOutputSpeed(int fd)
{
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return -1;
    return int(tio.c_ospeed);
}
#else
int terminalOutputSpeed(int)
{
    return -1;
}
#endif
