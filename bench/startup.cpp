// Start-up: the program and a bare Qt main window started alternately, each
// timed from its exec to its first window mapped on the X display, and the
// ratio of the medians. Run it on a display inside a D-Bus session, as a
// desktop has one (without a bus Qt starts one for the tray icon):
//   xvfb-run -a dbus-run-session build/bench/bench_startup [STARTS]

#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Watches the root window for top-level windows being mapped.
class MapWatch
{
public:
    MapWatch() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_connection))
            std::free(e);
    }

    // Waits for the next window mapped on the root, up to a deadline.
    std::optional<Clock::time_point> nextMap(Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            xcb_generic_event_t *e = xcb_poll_for_event(m_connection);
            if (!e) {
                if (xcb_connection_has_error(m_connection))
                    return std::nullopt;
                struct timespec pause {
                    0, 200'000
                }; // 0.2 ms: finer than what is measured
                nanosleep(&pause, nullptr);
                continue;
            }
            const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
            std::free(e);
            if (mapped)
                return Clock::now();
        }
        return std::nullopt;
    }

private:
    xcb_connection_t *m_connection;
    bool m_ok = false;
};

// Milliseconds from spawning the program to its first window mapped; empty
// when it did not map one in time.
std::optional<double> timeStart(MapWatch &watch, const char *program, const QString &dir)
{
    watch.drain();
    const QByteArray cwd = dir.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    const Clock::time_point started = Clock::now();
    const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return std::nullopt;
    const std::optional<Clock::time_point> mapped =
        watch.nextMap(started + std::chrono::seconds(20));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!mapped)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(*mapped - started).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        std::fprintf(stderr, "no D-Bus session: run inside dbus-run-session, or the figure "
                             "includes a bus Qt starts for the tray icon\n");
    MapWatch watch;
    if (!watch.ok()) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    QTemporaryDir programDir, bareDir; // the program's settings and logs stay out of the way
    std::vector<double> program, bare;
    // One start of each first, so that both find their libraries in the page cache.
    for (int i = -1; i < starts; ++i) {
        const std::optional<double> a = timeStart(watch, ORTAVIX_PROGRAM_PATH, programDir.path());
        const std::optional<double> b = timeStart(watch, BARE_WINDOW_PATH, bareDir.path());
        if (!a || !b) {
            std::fprintf(stderr, "%s mapped no window within 20 s\n",
                         !a ? ORTAVIX_PROGRAM_PATH : BARE_WINDOW_PATH);
            return 1;
        }
        if (i >= 0) {
            program.push_back(*a);
            bare.push_back(*b);
        }
    }
    const double p = median(program), q = median(bare);
    std::printf("start-up to the first window mapped, median of %d: program %.0f ms, bare Qt "
                "main window %.0f ms, ratio %.2f (aim: at most 1.5)\n",
                starts, p, q, p / q);
    return 0;
}
