#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The append-only journal beside a day file: the lines the log added since
// the day file was last written whole, oldest first, each in code page 1251
// with CR LF, as in the day file. A line costs one short write to it; a kill
// between two rewrites of the day file loses nothing that reached it. Its
// name ends in ".journal", which no reader takes for a day file and the
// clean-up of stale temporaries leaves alone.

// "<day file>.journal".
QString journalPathOf(const QString &dayFilePath);
// A regular expression matching every day file's journal name.
QString journalNamePattern();
// The day file a journal belongs to.
QString dayFilePathOfJournal(const QString &journalPath);

// Reads a journal's lines, oldest first. A missing journal has none. False,
// with error saying why, when it cannot be read.
bool readJournalLines(const QString &path, QStringList &lines, QString &error);

// How many of the journal's first lines a day file holds already: the file's
// newest data lines (newestFirst, from line 6 on) are the journal's first p
// lines in reverse, with p as large as it goes. A kill after a rewrite and
// before the journal was emptied leaves such lines in both.
qsizetype journalLinesInFile(const QStringList &newestFirst, const QStringList &journal);

// The journal file, kept open for appending.
class DayJournal
{
public:
    DayJournal() = default;
    ~DayJournal();
    DayJournal(const DayJournal &) = delete;
    DayJournal &operator=(const DayJournal &) = delete;

    // Opens (creating it when missing) the journal of the day file; what is
    // in it stays. Refuses anything but a regular file.
    bool open(const QString &dayFilePath, QString &error);
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // One line and its CR LF in one write, so a kill leaves it whole or
    // missing, never half there.
    bool append(QStringView line, QString &error);
    // To the disk, so that a power cut keeps what is written.
    void sync();
    // Empties it: every line in it is in the day file.
    bool clear(QString &error);
    // Closes it; removes the file too when it is empty.
    void close();

private:
    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
};

// The journal's writes on a thread of their own, in the order asked: a write
// can wait behind the disk (a card busy with a rewrite's sync), the
// program's thread never does. Each line is synced to the disk once
// written. A line is in the journal microseconds after it is asked for,
// unless the disk holds the write up.
class JournalThread
{
public:
    JournalThread();
    // Does what was asked, then ends.
    ~JournalThread();
    JournalThread(const JournalThread &) = delete;
    JournalThread &operator=(const JournalThread &) = delete;

    // The journal of this day file from now on; what is in it stays.
    void open(const QString &dayFilePath);
    void append(const QString &line);
    // Empties it: every line in it is in the day file.
    void clear();
    // Closes it, removing it when empty.
    void close();
    // Removes the journal of a day file left before (closed before this is
    // asked): every line in it is in its day file. Not the one open.
    void discard(const QString &dayFilePath);
    // Waits until everything asked is done.
    void wait();
    // Requests asked so far, and those done (their failures, if any, are
    // among takeFailures' by then): a request is done once done() reaches
    // the asked() read after asking it.
    quint64 asked();
    quint64 done();

    struct Failure {
        QString path;
        QString error;
        QString line; // the line a write did not take; empty for other steps
    };
    // The writes that failed since the last call.
    std::vector<Failure> takeFailures();

private:
    enum class Kind { Open, Append, Clear, Close, Discard };
    struct Request {
        Kind kind;
        QString text;
    };
    void ask(Kind kind, QString text = {});
    void run();
    void failed(const QString &path, const QString &error, const QString &line = {});

    DayJournal m_journal; // the thread's alone, as is the day file it belongs to
    QString m_dayFilePath;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Request> m_requests;
    bool m_working = false;
    bool m_quit = false;
    quint64 m_asked = 0;
    quint64 m_done = 0;
    std::vector<Failure> m_failures;
    std::thread m_thread; // last: starts once the rest is set
};
