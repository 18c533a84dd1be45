#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class QObject;

// --keep-days on a thread of its own: listing the folder and unlinking
// files may take a slow card seconds, and the engine's thread must not wait
// for it. The result comes back on the thread of the object given, through
// its event loop.
class OldDayFilesRemoval
{
public:
    struct Result {
        QDate today;
        int keepDays = 0;
        QStringList removed;
        QStringList failed; // printable names, with the reason
    };
    using Done = std::function<void(const Result &)>;

    // context: whose thread runs done; nothing comes once it is gone.
    OldDayFilesRemoval(QObject *context, Done done);
    // Waits for a removal under way; its result is not given then.
    ~OldDayFilesRemoval();
    OldDayFilesRemoval(const OldDayFilesRemoval &) = delete;
    OldDayFilesRemoval &operator=(const OldDayFilesRemoval &) = delete;

    // Starts removing from dir what removeOldDayFiles would; false, and
    // nothing started, while the one before has not given its result.
    bool start(const QString &dir, const QDate &today, int keepDays);
    // A removal started and its result not given yet.
    bool running() const { return m_running; }
    // Waits for a removal under way and gives its result at once.
    void wait();

    // The same removal on the calling thread, for when nothing else runs.
    static Result removeNow(const QString &dir, const QDate &today, int keepDays);
    // What the service says of a result: one line for the files removed,
    // one for each that could not be.
    static QStringList lines(const Result &result);

private:
    void deliver();
    void join();

    QObject *m_context;
    Done m_done;
    bool m_running = false;
    std::thread m_thread;
    std::mutex m_mutex;
    std::optional<Result> m_result; // from the thread, not given yet
};
