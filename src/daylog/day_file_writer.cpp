/*
 * Splits a day file's bytes into header and body, merges new lines into the front of the body, and
 * does such rewrites on a background thread. start queues an update, run hands it to rewrite, and
 * takeResult gives the outcome back. Between updates rewrite keeps the split file and compares its
 * identity on disk to decide whether to read it again. The three queues and m_quit are shared
 * under m_mutex; the kept file is the worker's own and is used without the lock.
 */
#include "daylog/day_file_writer.h"

#include "core/app_error.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"
#include "platform/file_replacer.h"
#include "platform/regular_file.h"

#include <QFile>

#include <pthread.h>
#include <sys/stat.h>

namespace {

// Up to count lines from the byte offset on; CR LF ends only.
QStringList linesAt(QByteArrayView bytes, qsizetype from, qsizetype count)
{
    QStringList lines;
    while (lines.size() < count && from < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", from);
        // An unended last line still counts: end becomes the size, so from lands two past it and
        // the loop stops. Bytes that end in CR LF give no extra empty line.
        if (end < 0)
            end = bytes.size();
        lines << decodeCp1251(bytes.sliced(from, end - from));
        from = end + 2;
    }
    return lines;
}

} // namespace

DayFileParts splitDayFile(QByteArray bytes)
{
    DayFileParts file;
    file.lineEndsChanged = !hasOnlyCrLfLineEnds(bytes);
    // The offset below counts CR LF ends only, so other ends are normalised before the split.
    if (file.lineEndsChanged)
        bytes = encodeCrLfLines(splitTextLines(decodeCp1251(bytes)));
    const qsizetype bodyAt = crLfLineOffset(bytes, DetailHeaderSize);
    file.headerLines = bodyAt >= 0;
    if (!file.headerLines) {
        file.head = std::move(bytes);
        return file;
    }
    // The head is taken first because the next line moves bytes away.
    file.head = bytes.first(bodyAt);
    file.body = std::move(bytes).sliced(bodyAt);
    return file;
}

bool updateDayFile(DayFileParts &file, const DayFileUpdate &update)
{
    bool changed = false;
    if (update.repairHeader) {
        const QStringList header = detailHeaderLines(update.date);
        const QByteArray fresh = encodeCrLfLines(header, 0, DetailHeaderSize);
        // Without six whole header lines the old head is replaced, not kept, and the body starts
        // over with what detailHeaderLines gives after the header.
        if (!file.headerLines) {
            file.head = fresh;
            file.body = encodeCrLfLines(header, DetailHeaderSize); // the first separator
            file.headerLines = true;
            changed = true;
        } else if (file.head != fresh) {
            file.head = fresh;
            changed = true;
        }
    }
    if (!file.headerLines)
        return changed; // not a day file's start: nothing goes under it

    qsizetype first = 0;
    // With lines A, B, C and a file whose data starts B, A, first becomes 2 and only C is added.
    // No more than update.lines.size() lines need decoding, since the overlap cannot be longer
    // than that.
    if (update.fromJournal)
        first = journalLinesInFile(linesAt(file.body, 0, update.lines.size()), update.lines);
    const QString separator = detailSeparatorLine();
    bool hasData = !file.body.isEmpty();
    QByteArray newestFirst;
    for (qsizetype i = first; i < update.lines.size(); ++i) {
        const QString &line = update.lines.at(i);
        // A separator never opens an empty body. Once a data line has gone in, hasData lets later
        // separators of the same update through.
        if (line == separator && !hasData)
            continue;
        // The update runs oldest to newest and the file newest to oldest, so each line goes in
        // front of the one before it.
        newestFirst.prepend(encodeCp1251(line) + "\r\n");
        hasData = true;
    }
    if (newestFirst.isEmpty())
        return changed;
    // Kept with room in front, so that each rewrite's new lines cost only
    // their own bytes.
    file.body.prepend(newestFirst);
    return true;
}

bool updateDayFile(QByteArray &bytes, const DayFileUpdate &update)
{
    DayFileParts file = splitDayFile(bytes);
    // Changed line ends alone also count as a change, so the caller gets the CR LF bytes even when
    // no line was added.
    if (!updateDayFile(file, update) && !file.lineEndsChanged)
        return false;
    bytes = file.head + file.body;
    return true;
}

DayFileWriter::DayFileWriter(FileReplacer &files) : m_files(files), m_thread([this] { run(); }) {}

DayFileWriter::~DayFileWriter()
{
    {
        // m_quit is set under the mutex so that run cannot miss it between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool DayFileWriter::busy() const
{
    std::lock_guard lock(m_mutex);
    return !m_handedOver.empty();
}

QString DayFileWriter::busyWith() const
{
    std::lock_guard lock(m_mutex);
    return m_handedOver.empty() ? QString() : m_handedOver.back();
}

void DayFileWriter::start(DayFileUpdate update)
{
    {
        std::lock_guard lock(m_mutex);
        // The path is copied before the update is moved into the queue. It stays in m_handedOver
        // while the update is queued, running or done, until takeResult removes it.
        m_handedOver.push_back(update.path);
        m_updates.push_back(std::move(update));
    }
    m_changed.notify_all();
}

std::optional<DayFileWritten> DayFileWriter::takeResult()
{
    std::lock_guard lock(m_mutex);
    if (m_results.empty())
        return std::nullopt;
    DayFileWritten result = std::move(m_results.front());
    m_results.pop_front();
    // Each update yields one result, in order, so the front path is the one that belongs to the
    // front result.
    m_handedOver.pop_front();
    return result;
}

void DayFileWriter::wait()
{
    std::unique_lock lock(m_mutex);
    // Equal sizes mean nothing is queued or running. With three updates handed over and one result
    // waiting, 1 differs from 3 and the wait goes on.
    m_changed.wait(lock, [this] { return m_results.size() == m_handedOver.size(); });
}

void DayFileWriter::run()
{
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), "ortavix-dayfile");
#endif
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_quit || !m_updates.empty(); });
        // m_quit is not tested here: a queue with updates left is worked off first, so the
        // destructor's join waits for them all.
        if (m_updates.empty())
            return; // asked to end, and nothing left
        const DayFileUpdate update = std::move(m_updates.front());
        m_updates.pop_front();
        // The lock is released for the disk work, so start, busy and takeResult do not wait for a
        // rewrite.
        lock.unlock();

        DayFileWritten result;
        try {
            result = rewrite(update);
        } catch (const AppError &e) { // no code page: nothing is written
            // The exception may come after updateDayFile has already changed the kept head.
            // Forgetting the file makes the next rewrite read it from disk again.
            m_path.clear();
            m_file = DayFileParts();
            result.path = update.path;
            result.upTo = update.upTo;
            result.failedStep = QStringLiteral("записи");
            result.error = e.text();
        }
        result.endsDay = update.endsDay;
        lock.lock();
        m_results.push_back(std::move(result));
        lock.unlock();
        // The worker and wait share this condition variable, hence notify_all rather than waking a
        // single thread.
        m_changed.notify_all();
    }
}

std::optional<DayFileWriter::Identity> DayFileWriter::identityOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                    qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

DayFileWritten DayFileWriter::rewrite(const DayFileUpdate &update)
{
    DayFileWritten result;
    result.path = update.path;
    result.upTo = update.upTo;
    const std::optional<Identity> found = identityOf(update.path);
    // Kept apart from m_file.lineEndsChanged, which stays set while the file is kept and would
    // force a write at each later update.
    bool lineEndsChanged = false;
    if (!(found && update.path == m_path && m_identity == found)) {
        // First use, another day, or someone else changed the file: read it.
        m_path.clear();
        m_file = DayFileParts();
        if (found) {
            QFile file(update.path);
            if (!openRegularFile(file, QIODevice::ReadOnly, result.error)) {
                result.failedStep = QStringLiteral("чтения");
                return result;
            }
            QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                result.error = file.errorString();
                result.failedStep = QStringLiteral("чтения");
                return result;
            }
            m_file = splitDayFile(std::move(bytes));
            lineEndsChanged = m_file.lineEndsChanged; // written as CR LF
        }
    }

    // updateDayFile must stand first: the other way round, changed line ends would short-circuit
    // it and the new lines would be left out.
    if (updateDayFile(m_file, update) || lineEndsChanged) {
        if (!m_files.replace(update.path, {m_file.head, m_file.body}, result.error)) {
            result.failedStep = QStringLiteral("записи");
            // What is kept is no longer the file: read it afresh next time.
            m_path.clear();
            m_file = DayFileParts();
            return result;
        }
    }
    // Taken after the write, which changes the identity. If there is no file to look at, m_path
    // stays empty and the next rewrite starts from the disk.
    m_identity = identityOf(update.path);
    m_path = m_identity ? update.path : QString();

    result.ok = true;
    result.exists = m_identity.has_value();
    if (m_file.headerLines) {
        const QStringList newest = linesAt(m_file.body, 0, 1);
        // One decoded body line is enough: the count is 7 with data under the header and 6
        // without.
        result.headLines = DetailHeaderSize + int(newest.size());
        result.newestLine = newest.value(0);
    } else {
        result.headLines = int(m_file.head.count("\r\n"));
    }
    return result;
}
