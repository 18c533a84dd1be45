#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

class FileReplacer;

// New lines for the top of a day file's data, oldest first, and what else the
// rewrite does.
struct DayFileUpdate {
    QString path;
    QDate date;
    QStringList lines;
    // Recording wrote these lines: the file gets its header for the date
    // (made afresh when it has fewer than six lines). Separators alone leave
    // the header as it is and never make a file.
    bool repairHeader = false;
    // The lines come from a journal: those the file holds at its top already
    // (journalLinesInFile) are not added again.
    bool fromJournal = false;
    // The caller's number of the last line; given back in the result.
    quint64 upTo = 0;
    // The last update of a day the caller has left; given back in the result.
    bool endsDay = false;
};

// How a rewrite went, and what the file is now.
struct DayFileWritten {
    QString path;
    quint64 upTo = 0;
    bool endsDay = false;
    bool ok = false;
    QString failedStep; // "чтения" or "записи" when it failed
    QString error;
    bool exists = false;
    int headLines = 0;  // lines in the file, counted up to 7
    QString newestLine; // line 6 (the newest data line or separator), if any
};

// A day file split where its data begins, with CR LF line ends throughout:
// new lines go to the front of the data without moving the rest.
struct DayFileParts {
    QByteArray head;              // the six header lines; the whole file when it has fewer
    QByteArray body;              // the data lines and separators, newest first
    bool headerLines = false;     // head holds six whole lines
    bool lineEndsChanged = false; // the bytes had other line ends: made CR LF
};
DayFileParts splitDayFile(QByteArray bytes);

// Puts the update into a day file; true when it changed. Separators go in
// only on a file with more than six lines. The file's lines from the
// seventh on are never touched.
bool updateDayFile(DayFileParts &file, const DayFileUpdate &update);
// The same on a whole file's bytes.
bool updateDayFile(QByteArray &bytes, const DayFileUpdate &update);

// Rewrites day files whole on a thread of its own, so that the program's
// thread never waits for a disk: it hands over an update and later takes the
// result. The updates are done one at a time in the order handed over, and
// their results taken in that order. The caller hands over one at a time
// while lines come; a day left or a stop hands over another at once, behind
// the one running. The file's bytes are kept between rewrites and read again
// only when another program changed the file since (its inode, size or
// modification time differ from the last write's).
class DayFileWriter
{
public:
    explicit DayFileWriter(FileReplacer &files);
    // Does the updates handed over, then ends.
    ~DayFileWriter();
    DayFileWriter(const DayFileWriter &) = delete;
    DayFileWriter &operator=(const DayFileWriter &) = delete;

    // An update was handed over and its result not yet taken.
    bool busy() const;
    // The path of the newest update handed over and not yet taken; empty
    // when none.
    QString busyWith() const;
    // Hands over an update; it is done after those handed over before.
    void start(DayFileUpdate update);
    // The oldest result not yet taken, once its rewrite is done.
    std::optional<DayFileWritten> takeResult();
    // Waits until every update handed over is done.
    void wait();

private:
    struct Identity {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modifiedNs = 0;
        bool operator==(const Identity &) const = default;
    };
    static std::optional<Identity> identityOf(const QString &path);
    void run();
    DayFileWritten rewrite(const DayFileUpdate &update);

    FileReplacer &m_files;
    // The file as last read or written; only the writer's thread uses these.
    QString m_path;
    DayFileParts m_file;
    std::optional<Identity> m_identity;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<DayFileUpdate> m_updates;  // handed over, not yet begun
    std::deque<DayFileWritten> m_results; // done, not yet taken
    std::deque<QString> m_handedOver;     // paths of those whose result is not taken
    bool m_quit = false;
    std::thread m_thread; // last: starts once the rest is set
};
