// boxsim: a simulated ADC box on a pseudo-terminal. See README.md.
#include "options.h"
#include "pseudo_terminal.h"
#include "serve.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The signal handler writes to the second end, and serve is given the first, so a stop signal
// reaches it as a readable descriptor.
int stopPipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    // The write may change errno in the middle of the code the signal interrupted, so it is put
    // back. The pipe does not block: when it is full the write fails, and the bytes already
    // waiting are signal enough.
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

// The pipe is made before the handlers are set, because they write to it. SIGPIPE is ignored so
// that writing to a pipe without a reader returns an error instead of ending the program.
bool watchStopSignals()
{
    if (::pipe(stopPipe) != 0)
        return false;
    for (int fd : stopPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

} // namespace

// Exits with 2 for bad arguments, 1 when the log, the pipe or the terminal cannot be opened, and
// otherwise with the code serve returns.
int main(int argc, char **argv)
{
    const std::string program = argc > 0 ? argv[0] : "boxsim";
    std::string error;
    const auto options = boxsim::parseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "boxsim: %s\nTry '%s --help'.\n", error.c_str(), program.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(boxsim::helpText(program).c_str(), stdout);
        return 0;
    }

    // Stays -1 when no log was asked for.
    int logFd = -1;
    if (options->logPath == "-") {
        logFd = STDOUT_FILENO;
    } else if (!options->logPath.empty()) {
        logFd = ::open(options->logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (logFd < 0) {
            std::fprintf(stderr, "boxsim: cannot write %s: %s\n", options->logPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    if (!watchStopSignals()) {
        std::fprintf(stderr, "boxsim: pipe: %s\n", std::strerror(errno));
        return 1;
    }
    boxsim::PseudoTerminal terminal;
    if (!terminal.open(&error)) {
        std::fprintf(stderr, "boxsim: %s\n", error.c_str());
        return 1;
    }
    // Flushed at once, since output to a pipe is buffered and a reader needs the path before it
    // can connect.
    std::printf("%s\n", terminal.devicePath().c_str());
    std::fflush(stdout);

    const int code = boxsim::serve(*options, terminal.master(), stopPipe[0], logFd);
    // Closes only a file opened above, not standard output or the -1 of no log.
    if (logFd > STDOUT_FILENO)
        ::close(logFd);
    return code;
}
