#include "daylog/detail_log.h"

#include "core/app_error.h"
#include "core/live_values.h"
#include "core/number_text.h"
#include "core/regional_settings.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_file_reader.h"
#include "daylog/detail_log_controls.h"
#include "daylog/detail_log_text.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/regular_file.h"
#include "platform/stale_temporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The time field of a data line; empty for a separator.
QString timeOfLine(const QString &line)
{
    const qsizetype bar = line.indexOf(QLatin1String(" | "));
    return bar < 0 ? QString() : line.left(bar);
}

// Lines the day file has too stay in the journal until it holds this much
// (about 13 minutes of lines): emptying it costs the disk a transaction,
// which may wait behind a rewrite's sync. A start-up and the readers tell
// such lines apart (journalLinesInFile).
constexpr qint64 JournalKeptBytes = 64 * 1024;

// The header's lines are short; a file whose first seven lines need more is
// not a day file and is taken as having fewer.
constexpr qint64 HeadBytes = 64 * 1024;

} // namespace

DetailLog::DetailLog(const LiveValues &live, DetailLogControls &controls, const Clock &clock,
                     ErrorReport &errors, FileReplacer &files, QString directory)
    : m_live(live), m_controls(controls), m_clock(clock), m_errors(errors),
      m_directory(std::move(directory)), m_writer(files)
{
    m_elapsed.start();
}

DetailLog::~DetailLog()
{
    // The one wait for the disk on the program's thread, and a harmless one:
    // the engine is done (no tick runs any more), and the process must not
    // end before every day file is up to date.
    try {
        flush();
        tell(m_missing.pause());
        // A failed last write gives its lines up: those the journal lacks
        // too are lost.
        tellLost(m_pending, m_notJournaled, m_lastFailure);
    } catch (const AppError &) {
        // Nothing to tell at the end; the journal keeps what is unwritten.
    }
    m_journal.close();
}

void DetailLog::setRewritePeriod(std::chrono::seconds period)
{
    m_period = std::max(period, std::chrono::seconds(1));
}

QString DetailLog::pathFor(const QDate &date) const
{
    const QString name = detailFileName(date);
    return m_directory.isEmpty() ? name : QDir(m_directory).filePath(name);
}

QString DetailLog::todaysPath() const
{
    return pathFor(m_clock.now().date());
}

void DetailLog::removeStaleTemporaries() const
{
    removeStaleSaveTemporaries(m_directory, detailFileNamePattern());
}

void DetailLog::fileFailed(const QString &path, const QString &what, const QString &error)
{
    m_lastFailure = QStringLiteral("Ошибка %1 файла детализации %2: %3")
                        .arg(what, QFileInfo(path).fileName(), error);
    // One report per spell of failure: the step repeats twice a second.
    if (m_failureShown)
        return;
    m_failureShown = true;
    m_errors.report(m_lastFailure);
}

void DetailLog::tell(const QStringList &texts)
{
    if (!m_tellMissing)
        return;
    for (const QString &text : texts)
        m_errors.report(text);
}

void DetailLog::tellLost(const QStringList &lines, const QStringList &notJournaled,
                         const QString &why)
{
    QStringList times;
    for (const QString &line : lines)
        if (const QString time = timeOfLine(line); !time.isEmpty() && notJournaled.contains(time))
            times << time;
    if (!times.isEmpty())
        tell({MissingSeconds::lost(times, why)});
}

void DetailLog::stepsPaused()
{
    tell(m_missing.pause());
}

void DetailLog::useDay(const QDate &date)
{
    // The path follows from the date: it is made only when the day changes.
    if (!m_day.path.isEmpty() && m_day.date == date)
        return;
    const QString path = pathFor(date);
    // The day that ends is handed to the writer whole, behind a rewrite
    // under way, and the new day goes on at once; its journal goes when the
    // writer is done (takeEndedDayResult). Lines a failing disk kept from it
    // stay in its journal for the next start.
    if (!m_day.path.isEmpty()) {
        takeResult();
        if (!m_pending.isEmpty()) {
            m_endedDays.push_back({m_day.path, m_pending, m_notJournaled, m_journal.asked(), {}});
            handOver(true);
        } else if (m_journalOpen) {
            m_journal.clear(); // every line in it is in the file
        }
    }
    if (m_journalOpen)
        m_journal.close();
    m_journalOpen = false;
    m_day = Day();
    m_day.date = date;
    m_day.path = path;
    m_pendingFirst += quint64(m_pending.size());
    m_handedUpTo = m_pendingFirst - 1;
    m_pending.clear();
    m_notJournaled.clear();
    m_pendingInFile = false;
    m_repairHeader = false;
    m_lastRewritePeriod = -1;
}

void DetailLog::learnDay()
{
    m_day.known = true;
    m_day.exists = fileKindOf(m_day.path) != FileKind::Missing;
    m_day.headLines = 0;
    m_day.newestLine.clear();
    m_day.newestTime.clear();
    if (!m_day.exists)
        return;
    QFile file(m_day.path);
    QString error;
    if (!openRegularFile(file, QIODevice::ReadOnly, error)) {
        fileFailed(m_day.path, QStringLiteral("чтения"), error);
        m_day.known = false; // looked at again at the next step
        return;
    }
    const QByteArray head = file.read(HeadBytes);
    const bool whole = file.atEnd();
    QStringList lines = splitTextLines(decodeCp1251(head));
    if (!whole && !lines.isEmpty())
        lines.removeLast(); // may be cut
    m_day.headLines = int(std::min<qsizetype>(lines.size(), DetailHeaderSize + 1));
    m_day.newestLine = lines.value(DetailHeaderSize);
    for (qsizetype i = DetailHeaderSize; i < lines.size() && m_day.newestTime.isEmpty(); ++i)
        m_day.newestTime = timeOfLine(lines.at(i));
}

QString DetailLog::newestTime() const
{
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i)
        if (const QString time = timeOfLine(m_pending.at(i)); !time.isEmpty())
            return time;
    return m_day.newestTime;
}

void DetailLog::addLine(const QString &line)
{
    if (!m_journalOpen) {
        m_journal.open(m_day.path);
        m_journalOpen = true;
        m_journalBytes = QFileInfo(journalPathOf(m_day.path)).size();
    }
    m_journal.append(line);
    m_journalBytes += line.size() + 2;
    m_pending << line; // kept for the file even when the journal fails
}

void DetailLog::takeJournalFailures()
{
    for (const JournalThread::Failure &f : m_journal.takeFailures()) {
        fileFailed(f.path, QStringLiteral("записи"), f.error);
        const QString time = timeOfLine(f.line);
        if (time.isEmpty())
            continue;
        const QString day = dayFilePathOfJournal(f.path);
        if (day == m_day.path) {
            m_notJournaled << time;
            continue;
        }
        for (EndedDay &ended : m_endedDays)
            if (ended.path == day)
                ended.notJournaled << time;
    }
}

void DetailLog::addSeparator(bool guarded)
{
    if (!m_day.known)
        learnDay();
    if (!m_day.exists)
        return; // never makes the file
    // The file as it will be once the lines waiting are in.
    const int fileLines = m_repairHeader && m_day.headLines < DetailHeaderSize
                              ? DetailHeaderSize + 1
                              : m_day.headLines;
    const qsizetype lines = fileLines + m_pending.size();
    const QString &newest = m_pending.isEmpty() ? m_day.newestLine : m_pending.constLast();
    const QString separator = detailSeparatorLine();
    if (lines > DetailHeaderSize && !(guarded && newest == separator))
        addLine(separator);
}

void DetailLog::writeSeparator(bool guarded)
{
    useDay(m_clock.now().date());
    takeResult();
    addSeparator(guarded);
    stepsPaused(); // the run ends
    handOver(false);
}

bool DetailLog::rewriteDue(const QDateTime &now) const
{
    if (m_pending.isEmpty() || m_writer.busy())
        return false;
    // A file without its header yet gets it at once.
    if (m_day.headLines <= DetailHeaderSize)
        return true;
    return now.toMSecsSinceEpoch() / 1000 / m_period.count() != m_lastRewritePeriod;
}

void DetailLog::startRewrite(const QDateTime &now)
{
    handOver(false);
    m_lastRewritePeriod = now.toMSecsSinceEpoch() / 1000 / m_period.count();
}

void DetailLog::handOver(bool endsDay)
{
    if (m_pending.isEmpty() || m_day.path.isEmpty())
        return;
    const quint64 upTo = m_pendingFirst + quint64(m_pending.size()) - 1;
    const bool behindOwn = m_writer.busyWith() == m_day.path;
    // The update under way has every line already.
    if (!endsDay && behindOwn && upTo == m_handedUpTo)
        return;
    m_writer.start(DayFileUpdate{
        .path = m_day.path,
        .date = m_day.date,
        .lines = m_pending,
        .repairHeader = m_repairHeader,
        // Behind a rewrite of the same file, those of its lines that one
        // wrote are at the file's top then, and are not added again.
        .fromJournal = m_pendingInFile || behindOwn,
        .upTo = upTo,
        .endsDay = endsDay,
    });
    m_handedUpTo = upTo;
}

void DetailLog::takeResult()
{
    takeJournalFailures();
    while (const std::optional<DayFileWritten> result = m_writer.takeResult()) {
        // A day left: its lines are no longer in m_pending.
        if (result->endsDay || result->path != m_day.path || result->upTo < m_pendingFirst) {
            takeEndedDayResult(*result);
            continue;
        }
        if (!result->ok) {
            fileFailed(result->path, result->failedStep, result->error);
            continue;
        }
        m_failureShown = false;
        const qsizetype written =
            std::min(qsizetype(result->upTo + 1 - m_pendingFirst), m_pending.size());
        for (qsizetype i = written - 1; i >= 0; --i)
            if (const QString time = timeOfLine(m_pending.at(i)); !time.isEmpty()) {
                m_day.newestTime = time;
                break;
            }
        m_pending.remove(0, written);
        m_pendingFirst = result->upTo + 1;
        m_pendingInFile = false;
        if (!m_notJournaled.isEmpty()) { // those written are safe now
            QStringList still;
            for (const QString &line : std::as_const(m_pending))
                if (const QString time = timeOfLine(line); m_notJournaled.contains(time))
                    still << time;
            m_notJournaled = still;
        }
        m_day.known = true;
        m_day.exists = result->exists;
        m_day.headLines = result->headLines;
        m_day.newestLine = result->newestLine;
        if (m_journalBytes >= JournalKeptBytes)
            emptyJournal();
    }
    tellEndedDaysLost();
}

void DetailLog::takeEndedDayResult(const DayFileWritten &result)
{
    // Only a day's last update tells: the one it queued behind may have
    // failed where the last did not.
    if (!result.endsDay)
        return;
    const auto ended = std::find_if(m_endedDays.begin(), m_endedDays.end(),
                                    [&](const EndedDay &d) { return d.path == result.path; });
    if (!result.ok) {
        fileFailed(result.path, result.failedStep, result.error);
        if (ended != m_endedDays.end()) {
            // Which of its lines are lost is known once the journal has
            // tried them all (tellEndedDaysLost).
            ended->failure = m_lastFailure;
            return;
        }
    } else if (result.path != m_day.path) {
        m_journal.discard(result.path); // the day did not come back (a clock set back)
    }
    if (ended != m_endedDays.end())
        m_endedDays.erase(ended);
}

void DetailLog::tellEndedDaysLost()
{
    // done() before the failures: those of the requests done are in by then.
    const quint64 journalDone = m_journal.done();
    takeJournalFailures();
    for (auto it = m_endedDays.begin(); it != m_endedDays.end();) {
        if (it->failure.isEmpty() || it->journalAsked > journalDone) {
            ++it;
            continue;
        }
        tellLost(it->lines, it->notJournaled, it->failure);
        it = m_endedDays.erase(it);
    }
}

void DetailLog::emptyJournal()
{
    // Not while it holds lines the file lacks.
    if (!m_pending.isEmpty() || !m_journalOpen)
        return;
    m_journal.clear();
    m_journalBytes = 0;
}

void DetailLog::waitForWriter()
{
    m_writer.wait();
    m_journal.wait();
    takeResult();
    m_journal.wait(); // a day left's journal removed, if it asked so
}

void DetailLog::startWriting()
{
    takeResult();
    handOver(false);
}

void DetailLog::flush()
{
    startWriting();
    m_writer.wait();
    m_journal.wait();
    takeResult();
    emptyJournal();
    m_journal.wait();
    takeJournalFailures();
}

void DetailLog::recoverJournals()
{
    const QDir dir(m_directory.isEmpty() ? QStringLiteral(".") : m_directory);
    const QRegularExpression own(QStringLiteral("\\A(?:%1)\\z").arg(journalNamePattern()));
    const QDate today = m_clock.now().date();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!own.match(name).hasMatch())
            continue;
        const QDate date = dayFileDate(dayFilePathOfJournal(name));
        if (!date.isValid())
            continue;
        const QString journalPath = dir.filePath(name);
        const QString dayPath = pathFor(date);
        QStringList lines;
        QString error;
        if (!readJournalLines(journalPath, lines, error)) {
            fileFailed(journalPath, QStringLiteral("чтения"), error);
            continue;
        }
        const bool recorded = std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) {
            return l != detailSeparatorLine();
        });
        if (date == today) {
            // Written with the next lines; the journal goes on from here.
            useDay(date);
            m_pending = lines;
            m_pendingInFile = true;
            m_repairHeader = recorded;
            continue;
        }
        if (lines.isEmpty()) {
            QFile::remove(journalPath);
            continue;
        }
        // As a day left: the journal goes once the writer has put its lines
        // into the file (takeEndedDayResult); nothing waits for it here.
        m_endedDays.push_back({dayPath, lines, {}});
        m_writer.start(DayFileUpdate{.path = dayPath,
                                     .date = date,
                                     .lines = lines,
                                     .repairHeader = recorded,
                                     .fromJournal = true,
                                     .upTo = 0,
                                     .endsDay = true});
    }
}

void DetailLog::logReadings()
{
    const QDateTime now = m_clock.now();
    useDay(now.date());
    takeResult();
    const bool on = m_controls.recordingOn();
    if (m_controls.running() && !on)
        addSeparator(true);

    if (on) {
        QString missed;
        try {
            missed = recordSecond(now);
        } catch (const AppError &e) {
            tell(m_missing.step(now, m_elapsed.elapsed(), e.text()));
            throw;
        }
        tell(m_missing.step(now, m_elapsed.elapsed(), missed));
        if (!missed.isEmpty())
            return;
    } else {
        tell(m_missing.pause());
    }
    if (rewriteDue(now))
        startRewrite(now);
}

QString DetailLog::recordSecond(const QDateTime &now)
{
    if (!m_day.known)
        learnDay();
    if (!m_day.exists) {
        QFile file(m_day.path);
        QString error;
        // Append never cuts a file that appeared since the look.
        if (!openRegularFile(file, QIODevice::Append, error)) {
            fileFailed(m_day.path, QStringLiteral("записи"), error);
            return m_lastFailure;
        }
        m_day.exists = true;
    }
    // The strict reads come first: a bad text ends the step before any
    // line is added.
    const QLocale locale;
    double volts[ChannelCount];
    for (int k = 1; k <= ChannelCount; ++k)
        volts[k - 1] = m_live.volts[k].strictValue();
    const QString pattern = detailNumberPattern(m_controls.fullScale().strictValue());
    m_repairHeader = true;

    const int second = now.time().second();
    // A start within the second the last run wrote adds no second line
    // of the same time.
    const QString time = regionalTimeText(now.time(), locale);
    if (second != m_lastLogSecond && time == newestTime())
        m_lastLogSecond = second;
    if (second != m_lastLogSecond) {
        QStringList fields{time};
        for (double v : volts)
            fields << formatPattern(v, pattern, locale);
        for (int n = 1; n <= OutputCount; ++n)
            fields << (m_live.outputSwitchedOn(n) ? QStringLiteral("1") : QStringLiteral("0"));
        addLine(detailDataLine(fields));
        ++m_linesLogged;
        m_lastLogSecond = second;
    }
    return {};
}

void DetailLog::toggleRecording()
{
    m_controls.setRecordingOn(!m_controls.recordingOn());
}
