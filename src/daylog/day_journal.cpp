/*
 * Names, reads and writes the journal that holds a day's lines until they are in the day file, and
 * works out which of them the file has already. DayJournal does the writes on a raw descriptor and
 * tracks the size. JournalThread queues requests under m_mutex, and run takes them out in batches
 * and carries them out in order, with m_journal used by that thread alone. Failures are collected
 * for takeFailures, and the asked and done counters show how far the thread has come.
 */
#include "daylog/day_journal.h"

#include "daylog/cp1251_lines.h"
#include "platform/regular_file.h"

#include "daylog/detail_log_text.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// journalNamePattern spells this ending out again with its dot escaped, so the two have to change
// together.
const QLatin1StringView Suffix(".journal");

} // namespace

QString journalPathOf(const QString &dayFilePath)
{
    return dayFilePath + Suffix;
}

QString journalNamePattern()
{
    // The pattern has no anchors; a caller that wants to match a whole name adds them.
    return detailFileNamePattern() + QStringLiteral("\\.journal");
}

QString dayFilePathOfJournal(const QString &journalPath)
{
    // Works on a bare name as well as a full path; a name without the ending gives an empty
    // string.
    return journalPath.endsWith(Suffix) ? journalPath.chopped(Suffix.size()) : QString();
}

bool readJournalLines(const QString &path, QStringList &lines, QString &error)
{
    lines.clear();
    if (fileKindOf(path) == FileKind::Missing)
        return true;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly, error))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    // A kill cannot cut a line (each is one write), but a power cut may
    // leave the last one without its end: such a line is dropped.
    qsizetype end = bytes.lastIndexOf("\r\n");
    // end + 2 keeps the last complete CR LF. For "A\r\nB\r\nC" end is 4, so 6 bytes are decoded
    // and C is left out; with no CR LF at all nothing is.
    lines = splitTextLines(decodeCp1251(QByteArrayView(bytes).first(end < 0 ? 0 : end + 2)));
    return true;
}

qsizetype journalLinesInFile(const QStringList &newestFirst, const QStringList &journal)
{
    if (newestFirst.isEmpty())
        return 0;
    const QString &top = newestFirst.first();
    // The longest overlap is tried first because lines can repeat. With S, A, S in both lists, p =
    // 1 would match too, but the answer is 3. Starting at the smaller size keeps both indexes in
    // range.
    for (qsizetype p = std::min(journal.size(), newestFirst.size()); p > 0; --p) {
        if (journal.at(p - 1) != top)
            continue;
        bool all = true;
        for (qsizetype i = 1; i < p && all; ++i)
            all = newestFirst.at(i) == journal.at(p - 1 - i);
        if (all)
            return p;
    }
    return 0;
}

// Only releases the descriptor. Removing an empty journal is left to close, which run calls before
// its thread ends.
DayJournal::~DayJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DayJournal::open(const QString &dayFilePath, QString &error)
{
    // Lets go of the journal open before, and leaves m_path empty if the steps below fail.
    close();
    const QString path = journalPathOf(dayFilePath);
    QFile probe(path);
    if (!openRegularFile(probe, QIODevice::Append, error))
        return false;
    // The probe closes its own handle when it goes out of scope, so a duplicate is kept. It shares
    // the probe's open file description, status flags included, and is not inherited by programs
    // started with exec.
    m_fd = ::fcntl(probe.handle(), F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    struct stat st;
    // Counts what the journal already holds, so that clear and close do not take one with old
    // lines for an empty one.
    m_size = ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : 0;
    m_path = path;
    return true;
}

void DayJournal::sync()
{
    if (m_fd >= 0)
        ::fdatasync(m_fd);
}

// Needs an open journal; run sees to that before each call. m_size grows only when the whole line
// was written.
bool DayJournal::append(QStringView line, QString &error)
{
    const QByteArray bytes = encodeCp1251(line) + "\r\n";
    const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    if (n == ssize_t(bytes.size())) {
        m_size += n;
        return true;
    }
    error = n < 0 ? qt_error_string(errno) : QStringLiteral("записана часть строки");
    if (n > 0) // a cut line would end up glued to the next one
        (void)::ftruncate(m_fd, ::lseek(m_fd, 0, SEEK_END) - n);
    return false;
}

bool DayJournal::clear(QString &error)
{
    if (m_size == 0)
        return true;
    // The file offset is not moved back, so the next line lands at byte 0 only because the
    // descriptor is in append mode. If the cut fails, m_size keeps its value and close will not
    // remove the file.
    if (::ftruncate(m_fd, 0) != 0) {
        error = qt_error_string(errno);
        return false;
    }
    m_size = 0;
    return true;
}

void DayJournal::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    // The path is still needed here, so it is cleared only after the removal.
    if (m_size == 0)
        QFile::remove(m_path);
    m_path.clear();
}

JournalThread::JournalThread() : m_thread([this] { run(); }) {}

JournalThread::~JournalThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void JournalThread::ask(Kind kind, QString text)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back({kind, std::move(text)});
        // Counted under the same lock as the push, so m_asked read with the queue covers exactly
        // the requests put in so far.
        ++m_asked;
    }
    m_changed.notify_all();
}

void JournalThread::open(const QString &dayFilePath)
{
    ask(Kind::Open, dayFilePath);
}

void JournalThread::append(const QString &line)
{
    ask(Kind::Append, line);
}

void JournalThread::clear()
{
    ask(Kind::Clear);
}

void JournalThread::close()
{
    ask(Kind::Close);
}

void JournalThread::discard(const QString &dayFilePath)
{
    ask(Kind::Discard, dayFilePath);
}

void JournalThread::wait()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: run takes a whole batch out before working on it, and
    // m_working covers that time.
    m_changed.wait(lock, [this] { return m_requests.empty() && !m_working; });
}

quint64 JournalThread::asked()
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}

quint64 JournalThread::done()
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

std::vector<JournalThread::Failure> JournalThread::takeFailures()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failures, {});
}

void JournalThread::failed(const QString &path, const QString &error, const QString &line)
{
    // Takes the mutex itself, so run must not hold it while it works through a batch.
    std::lock_guard lock(m_mutex);
    m_failures.push_back({path, error, line});
}

void JournalThread::run()
{
#ifdef Q_OS_LINUX
    // Named for top -H and for measuring what it writes.
    pthread_setname_np(pthread_self(), "ortavix-journal");
#endif
    quint64 batchEnd = 0;
    for (;;) {
        std::deque<Request> requests;
        {
            std::unique_lock lock(m_mutex);
            // Published only after the batch's writes, sync and failures. If three requests were
            // taken, m_done becomes 3 on the next pass, and a fourth asked meanwhile is not
            // counted yet.
            m_done = batchEnd;
            m_working = false;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_quit || !m_requests.empty(); });
            // A stop with requests still queued goes on to do them; the loop ends only once the
            // queue is empty.
            if (m_requests.empty())
                break; // asked to end, and nothing left
            requests.swap(m_requests);
            batchEnd = m_asked;
            m_working = true;
        }
        bool appended = false;
        for (const Request &r : requests) {
            QString error;
            switch (r.kind) {
            case Kind::Open:
                // Set even if the open fails, because Append uses it to try again.
                m_dayFilePath = r.text;
                if (!m_journal.open(m_dayFilePath, error))
                    failed(journalPathOf(m_dayFilePath), error);
                break;
            case Kind::Append:
                // A journal that would not open is tried again with each line.
                if (!m_journal.isOpen() && !m_journal.open(m_dayFilePath, error))
                    failed(journalPathOf(m_dayFilePath), error, r.text);
                else if (m_journal.append(r.text, error))
                    appended = true;
                else
                    failed(m_journal.path(), error, r.text);
                break;
            case Kind::Clear:
                if (m_journal.isOpen() && !m_journal.clear(error))
                    failed(m_journal.path(), error);
                break;
            case Kind::Close:
                // After close there is no descriptor left to sync, so the batch's lines so far go
                // to the disk first.
                if (appended)
                    m_journal.sync();
                appended = false;
                m_journal.close();
                break;
            case Kind::Discard:
                // A day come back (the clock set back) has it open again.
                if (!(m_journal.isOpen() && r.text == m_dayFilePath))
                    QFile::remove(journalPathOf(r.text));
                break;
            }
        }
        // The batch's lines, to the disk at once.
        if (appended)
            m_journal.sync();
    }
    m_journal.close();
}
