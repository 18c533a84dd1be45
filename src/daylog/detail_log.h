#pragma once

#include "daylog/day_file_writer.h"
#include "daylog/day_journal.h"
#include "daylog/missing_seconds.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

class Clock;
class DetailLogControls;
class ErrorReport;
class FileReplacer;
class LiveValues;

// The daily detail log: one line per second with the five voltages and the six
// output states, newest first under a fixed header, in a file named for the
// day.
//
// A step costs the same at any hour and does no disk work but once a day:
// the day's first step that needs it reads the head of the day's file (the
// separator guard, the newest time), and recording makes the file when
// there is none. Its line goes into memory and, on the journal's thread
// (JournalThread), into the day's journal; the day file is rewritten whole on the writer's thread
// (DayFileWriter) at most once per rewrite period, with every line that came
// since. Stop, emulation off, the change of day and the exit hand the lines
// not yet written to the writer at once and go on: the program's thread
// never waits for the disk. The destructor (flush) waits for the writer. At
// start the lines a journal holds and its day file lacks go into that file
// (recoverJournals). A file that cannot be read or written is reported once
// per spell of failure; its lines stay in memory and in the journal and are
// tried again.
class DetailLog
{
public:
    // directory: where the day's files lie; empty for the working directory.
    // live: the voltage texts and output states it writes down.
    // files: how the day file is written whole (on the writer's thread).
    DetailLog(const LiveValues &live, DetailLogControls &controls, const Clock &clock,
              ErrorReport &errors, FileReplacer &files, QString directory = {});
    // Flushes: waits for the writer.
    ~DetailLog();

    // How often the day file is rewritten while lines come: once per period
    // of the clock (from the epoch on). The default is every second.
    void setRewritePeriod(std::chrono::seconds period);
    std::chrono::seconds rewritePeriod() const { return m_period; }

    // One step of the supervision tick. Raises AppError when a voltage or the
    // full-scale text is not a number; no line is added then.
    void logReadings();

    // Closes the current recording run with a separator line, then hands
    // the file's update to the writer at once. Guarded: not when the newest
    // line is a separator already. Never creates the file.
    void writeSeparator(bool guarded);

    // The recording switch was clicked: on becomes off and off becomes on.
    void toggleRecording();

    // Removes what rewrites killed halfway left beside the day files.
    void removeStaleTemporaries() const;

    // Puts the lines of every journal in the directory into its day file,
    // those the file lacks, in order; an emptied journal goes. Today's lines
    // are kept to be written with the next ones.
    void recoverJournals();

    // Hands every line not yet in its file to the writer at once and
    // returns without waiting (the exit: the destructor waits).
    void startWriting();
    // startWriting(), then waits until the writer and the journal are done:
    // every file is up to date, or its failure reported. Not for the
    // engine's thread while it ticks.
    void flush();
    // Waits for a rewrite under way, if any, and takes its result, and for
    // the journal's writes; starts no rewrite.
    void waitForWriter();

    // Today's file as the clock says now.
    QString todaysPath() const;

    // Says (on the error report) which seconds got no line while steps were
    // meant to log them, and why (MissingSeconds); off by default.
    void tellMissingSeconds(bool on) { m_tellMissing = on; }
    // The steps stop by choice for a while (readings not live): no second
    // until the next step is missing.
    void stepsPaused();

    // The second of the minute of the newest data line.
    int lastLogSecond() const { return m_lastLogSecond; }
    // Data lines logged since the start (separators not counted).
    quint64 linesLogged() const { return m_linesLogged; }
    // Lines added and not yet in the day file.
    qsizetype unwrittenLines() const { return m_pending.size(); }

private:
    QString pathFor(const QDate &date) const;
    void useDay(const QDate &date);
    void learnDay();
    void addLine(const QString &line);
    void addSeparator(bool guarded);
    QString newestTime() const;
    bool rewriteDue(const QDateTime &now) const;
    void startRewrite(const QDateTime &now);
    void handOver(bool endsDay);
    void takeResult();
    void takeEndedDayResult(const DayFileWritten &result);
    void emptyJournal();
    void takeJournalFailures();
    void fileFailed(const QString &path, const QString &what, const QString &error);
    void tell(const QStringList &texts);
    void tellLost(const QStringList &lines, const QStringList &notJournaled, const QString &why);
    // The step's line for the second, when it has none yet; why it got
    // none, or empty. Raises AppError as logReadings.
    QString recordSecond(const QDateTime &now);

    const LiveValues &m_live;
    DetailLogControls &m_controls;
    const Clock &m_clock;
    ErrorReport &m_errors;
    QString m_directory;
    std::chrono::seconds m_period{1};
    int m_lastLogSecond = 0;
    quint64 m_linesLogged = 0;
    bool m_failureShown = false; // cleared once the file works again
    QString m_lastFailure;       // the text of the last failure, shown or not
    bool m_tellMissing = false;
    MissingSeconds m_missing;
    QElapsedTimer m_elapsed; // for m_missing: a clock nobody sets

    // The day being written, and what is known of its file as last written
    // or read (the lines not yet written come on top of it).
    struct Day {
        QDate date;
        QString path;
        bool known = false;
        bool exists = false;
        int headLines = 0; // up to 7
        QString newestLine;
        QString newestTime; // of the newest data line ("12:00:01")
    };
    Day m_day;
    QStringList m_pending;        // oldest first
    quint64 m_pendingFirst = 1;   // number of m_pending's first line; never used again
    quint64 m_handedUpTo = 0;     // number of the last line handed to the writer
    QStringList m_notJournaled;   // times of m_pending's lines the journal did not take
    bool m_pendingInFile = false; // from the journal: the file may hold some
    bool m_repairHeader = false;  // recording added lines since the last rewrite
    qint64 m_lastRewritePeriod = -1;
    // Days left whose last update the writer has not done yet: its journal
    // goes once it is done.
    struct EndedDay {
        QString path;
        QStringList lines;        // handed over
        QStringList notJournaled; // times of those the journal did not take
        quint64 journalAsked = 0; // the journal's requests when the day ended
        QString failure;          // its last update failed: what is lost waits to be told
    };
    void tellEndedDaysLost();
    std::vector<EndedDay> m_endedDays;
    bool m_journalOpen = false;
    qint64 m_journalBytes = 0; // as the journal's thread will have it
    DayFileWriter m_writer;
    JournalThread m_journal;
};
