#pragma once

#include "daylog/detail_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Clock;
class DetailLogControls;
class ErrorReport;
class LiveValues;

// The daily detail log: one line per second with the five voltages and the six
// output states, newest first under a fixed header, in a file named for the
// day. A file that cannot be read or written is reported once and tried again
// on later steps; the file keeps what it had.
class DetailLog
{
public:
    // directory: where the day's files lie; empty for the working directory.
    // live: the voltage texts and output states it writes down.
    DetailLog(const LiveValues &live, DetailLogControls &controls, const Clock &clock,
              ErrorReport &errors, QString directory = {});

    // One step of the supervision tick. Raises AppError when a voltage or the
    // full-scale text is not a number; nothing is written then.
    void logReadings();

    // Closes the current recording run with a separator line. Guarded: not
    // when the newest line is a separator already. Never creates the file.
    void writeSeparator(bool guarded);

    // The recording switch was clicked: on becomes off and off becomes on.
    void toggleRecording();

    // Removes what rewrites killed halfway left beside the day files.
    void removeStaleTemporaries() const;

    // Today's file as the clock says now.
    QString todaysPath() const;

    // The working copy of the file last read or written, and the second of
    // the minute of its newest data line.
    const QStringList &lines() const { return m_lines; }
    int lastLogSecond() const { return m_lastLogSecond; }
    // The next step reads the file afresh, as after another program changed it.
    void dropWorkingCopy() { m_lines.clear(); }

private:
    QString pathFor(const QDate &date) const;
    void insertSeparator(bool guarded, const QString &path);
    bool load(const QString &path);
    bool save(const QString &path);
    void fileFailed(const QString &path, const QString &what, const QString &error);

    const LiveValues &m_live;
    DetailLogControls &m_controls;
    const Clock &m_clock;
    ErrorReport &m_errors;
    QString m_directory;
    QStringList m_lines; // the working copy DetailFile keeps
    int m_lastLogSecond = 0;
    DetailFile m_file;
    bool m_failureShown = false; // cleared once the file works again
};
