/*
 * Runs the removal on a worker thread and hands its result to the callback on the context's
 * thread. The worker stores the result under the mutex, then queues deliver(), which takes it out
 * and calls back; wait() joins the worker and delivers at once instead. The running flag has no
 * lock, because the worker never touches it: start() and wait() belong on the context's thread.
 */
#include "service/old_day_files_removal.h"

#include "service/old_day_files.h"

#include <QDir>
#include <QMetaObject>
#include <QObject>

OldDayFilesRemoval::OldDayFilesRemoval(QObject *context, Done done)
    : m_context(context), m_done(std::move(done))
{
}

OldDayFilesRemoval::~OldDayFilesRemoval()
{
    // The worker uses the mutex and the stored result, so it must end before they are destroyed.
    join();
}

void OldDayFilesRemoval::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool OldDayFilesRemoval::start(const QString &dir, const QDate &today, int keepDays)
{
    if (m_running)
        return false;
    // A finished thread stays joinable until joined, and assigning to a joinable std::thread
    // terminates the program.
    join(); // done with already: its result was given
    m_running = true;
    m_thread = std::thread([this, dir, today, keepDays] {
        Result result = removeNow(dir, today, keepDays);
        {
            const std::lock_guard lock(m_mutex);
            m_result = std::move(result);
        }
        QMetaObject::invokeMethod(m_context, [this] { deliver(); }, Qt::QueuedConnection);
    });
    return true;
}

void OldDayFilesRemoval::deliver()
{
    std::optional<Result> result;
    {
        const std::lock_guard lock(m_mutex);
        // The swap leaves the member empty, so the queued call that follows a wait() finds nothing
        // to give twice.
        result.swap(m_result);
    }
    if (!result) // wait() gave it already
        return;
    // Cleared before the callback, so that the callback can start another removal.
    m_running = false;
    m_done(*result);
}

void OldDayFilesRemoval::wait()
{
    join();
    deliver();
}

OldDayFilesRemoval::Result OldDayFilesRemoval::removeNow(const QString &dir, const QDate &today,
                                                         int keepDays)
{
    QStringList failed;
    QStringList removed = removeOldDayFiles(QDir(dir), today, keepDays, &failed);
    return {.today = today, .keepDays = keepDays, .removed = removed, .failed = failed};
}

QStringList OldDayFilesRemoval::lines(const Result &result)
{
    QStringList out;
    QStringList told;
    for (const QString &name : result.removed)
        told << printableFileName(name);
    // The date told is the first day kept: keepDays 3 on 10.03 gives 08.03.
    if (!result.removed.isEmpty())
        out << QStringLiteral("--keep-days %1: удалены дневные файлы раньше %2: %3")
                   .arg(result.keepDays)
                   .arg(result.today.addDays(1 - result.keepDays)
                            .toString(QStringLiteral("dd.MM.yyyy")),
                        told.join(QStringLiteral(", ")));
    for (const QString &f : result.failed)
        out << QStringLiteral("старый дневной файл не удалён: %1").arg(f);
    return out;
}
