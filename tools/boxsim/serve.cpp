/*
 * Runs the simulated box as one poll loop over the terminal master and a stop descriptor. Bytes
 * read from the master go one at a time to a Box, and its replies become timed chunks in a queue,
 * which the top of the loop writes out once they are due. lastDue keeps that queue in time order,
 * while frozenUntil and backlogUntil push replies back during and after a freeze. Waiting for a
 * due time happens inside poll, so a new request or a stop is noticed meanwhile.
 */
#include "serve.h"

#include "box.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace boxsim {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes that go out in one write once their time has come.
struct Chunk {
    // serve pushes chunks in order of due time, so sendDue need only look at the front.
    Clock::time_point due;
    std::string bytes;
};

void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a full disk must not stop the box
        done += size_t(n);
    }
}

// Writes the chunks that are due; false on a real write error.
bool sendDue(int master, std::deque<Chunk> &queue)
{
    while (!queue.empty() && queue.front().due <= Clock::now()) {
        std::string &bytes = queue.front().bytes;
        const ssize_t n = ::write(master, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A full terminal is no error: the unsent bytes stay at the front, and serve waits for
            // POLLOUT.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        bytes.erase(0, size_t(n));
        if (bytes.empty())
            queue.pop_front();
    }
    return true;
}

} // namespace

int serve(const Options &options, int master, int stopFd, int logFd)
{
    const Clock::time_point started = Clock::now();
    const auto latency = std::chrono::milliseconds(options.latencyMs);
    const auto gap = std::chrono::milliseconds(std::max(options.splitGapMs, 0));
    Box box(options.waves, options.silentAfter, options.faults, options.freezes);
    std::deque<Chunk> queue;
    Clock::time_point lastDue = started;
    // A frozen box holds every request until frozenUntil, then answers them
    // one after another, and a request that comes meanwhile joins them.
    Clock::time_point frozenUntil = started;
    // Due time of the last held reply: a request before it still queues behind the held ones,
    // though the freeze is over.
    Clock::time_point backlogUntil = started;

    for (;;) {
        if (!sendDue(master, queue)) {
            std::fprintf(stderr, "boxsim: write: %s\n", std::strerror(errno));
            return 1;
        }
        const Clock::time_point now = Clock::now();
        // A chunk that is due but still queued waits for room, not for time, so POLLOUT takes the
        // place of the timeout.
        const bool writeBlocked = !queue.empty() && queue.front().due <= now;
        int timeoutMs = -1;
        // Rounded up: 0.3 ms cut to 0 would make poll return at once and the loop spin until the
        // chunk is due.
        if (!queue.empty() && !writeBlocked)
            timeoutMs =
                int(std::chrono::ceil<std::chrono::milliseconds>(queue.front().due - now).count());

        pollfd fds[2] = {{master, short(POLLIN | (writeBlocked ? POLLOUT : 0)), 0},
                         {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "boxsim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        // Any event on stopFd ends the run; replies still queued are dropped.
        if (fds[1].revents)
            return 0;
        if (fds[0].revents & POLLIN) {
            unsigned char buffer[512];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                std::fprintf(stderr, "boxsim: read: %s\n", std::strerror(errno));
                return 1;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (!box.arrives(buffer[i])) {
                    box.receive(buffer[i], 0); // counted, never answered
                    continue;
                }
                const Clock::time_point at = Clock::now();
                const std::chrono::duration<double> seconds = at - started;
                const auto reply = box.receive(buffer[i], seconds.count());
                if (logFd >= 0) {
                    const auto ms =
                        std::chrono::duration_cast<std::chrono::milliseconds>(at - started);
                    writeAll(logFd, box.logLine(ms.count(), buffer[i]));
                }
                if (!reply)
                    continue;
                // The high byte goes first: code 1023 (0x03FF) is sent as 0x03, 0xFF.
                const char high = char((reply->code >> 8) & 0xff);
                const char low = char(reply->code & 0xff);
                const auto extra = std::chrono::milliseconds(reply->extraDelayMs);
                // Done before the due time is worked out, so the reply that starts a freeze is
                // itself held.
                if (reply->freezeMs > 0)
                    frozenUntil =
                        std::max(frozenUntil, at + std::chrono::milliseconds(reply->freezeMs));
                // In order: a late reply holds back the ones after it.
                Clock::time_point due = std::max(at + latency + extra, lastDue);
                // With latency 20 and a 1000 ms freeze starting at 0, the first reply is due at
                // 1020. A request at 300 gets 1040, and one at 1030, after the freeze but before
                // backlogUntil, gets 1060.
                const bool held = at < frozenUntil || at < backlogUntil;
                if (held)
                    due = std::max(frozenUntil, lastDue) + latency + extra;
                if (reply->halfOnly) {
                    queue.push_back({due, std::string(1, high)});
                    lastDue = due;
                } else if (options.splitGapMs >= 0) {
                    // A gap of 0 still makes two chunks, hence two writes.
                    queue.push_back({due, std::string(1, high)});
                    queue.push_back({due + gap, std::string(1, low)});
                    // Counted from the low byte, so that the next reply cannot fall between the
                    // two halves.
                    lastDue = due + gap;
                } else {
                    queue.push_back({due, std::string{high, low}});
                    lastDue = due;
                }
                if (held)
                    backlogUntil = lastDue;
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Cannot happen while our own slave descriptor is open; do not spin.
            std::fprintf(stderr, "boxsim: the terminal was hung up\n");
            return 1;
        }
    }
}

} // namespace boxsim
