#include "daylog/detail_log.h"

#include "core/live_values.h"
#include "core/number_text.h"
#include "core/regional_settings.h"
#include "daylog/detail_log_controls.h"
#include "daylog/detail_log_text.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "platform/stale_temporaries.h"

#include <QDir>
#include <QFileInfo>

DetailLog::DetailLog(const LiveValues &live, DetailLogControls &controls, const Clock &clock,
                     ErrorReport &errors, QString directory)
    : m_live(live), m_controls(controls), m_clock(clock), m_errors(errors),
      m_directory(std::move(directory)), m_file(m_lines)
{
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
    // One report per spell of failure: the step repeats twice a second.
    if (m_failureShown)
        return;
    m_failureShown = true;
    m_errors.report(QStringLiteral("Ошибка %1 файла детализации %2: %3")
                        .arg(what, QFileInfo(path).fileName(), error));
}

bool DetailLog::load(const QString &path)
{
    QString error;
    if (m_file.load(path, error))
        return true;
    fileFailed(path, QStringLiteral("чтения"), error);
    return false;
}

bool DetailLog::save(const QString &path)
{
    QString error;
    if (!m_file.save(error)) {
        fileFailed(path, QStringLiteral("записи"), error);
        return false;
    }
    m_failureShown = false;
    return true;
}

void DetailLog::insertSeparator(bool guarded, const QString &path)
{
    if (!DetailFile::exists(path) || !load(path))
        return;
    const QStringList &lines = m_lines;
    const QString line = detailSeparatorLine();
    if (lines.size() > 6 && !(guarded && lines.at(6) == line))
        m_file.insertLine(6, line);
    save(path);
}

void DetailLog::writeSeparator(bool guarded)
{
    insertSeparator(guarded, todaysPath());
}

void DetailLog::logReadings()
{
    const QDateTime now = m_clock.now();
    const QString path = pathFor(now.date());
    const bool on = m_controls.recordingOn();
    if (m_controls.running() && !on)
        insertSeparator(true, path);
    if (!on)
        return;

    if (!DetailFile::exists(path)) {
        QString error;
        if (!m_file.createEmpty(path, error)) {
            fileFailed(path, QStringLiteral("записи"), error);
            return;
        }
    }
    // The strict reads come first: a bad text ends the step before any line
    // is touched, and costs no read of the file.
    const QLocale locale;
    double volts[ChannelCount];
    for (int k = 1; k <= ChannelCount; ++k)
        volts[k - 1] = parseFloatStrict(m_live.voltageTexts[k], locale);
    const QString pattern = detailNumberPattern(parseIntStrict(m_controls.fullScaleText()));

    if (!load(path))
        return;

    const QStringList header = detailHeaderLines(now.date());
    if (m_lines.size() < DetailHeaderSize) {
        m_file.replaceAll(header);
    } else {
        for (int i = 0; i < DetailHeaderSize; ++i)
            m_file.setLine(i, header.at(i));
    }

    const int second = now.time().second();
    if (second != m_lastLogSecond) {
        QStringList fields{regionalTimeText(now.time(), locale)};
        for (double v : volts)
            fields << formatPattern(v, pattern, locale);
        for (int n = 1; n <= OutputCount; ++n)
            fields << (m_live.outputSwitchedOn(n) ? QStringLiteral("1") : QStringLiteral("0"));
        m_file.insertLine(6, detailDataLine(fields));
        m_lastLogSecond = second;
    }
    save(path);
}

void DetailLog::toggleRecording()
{
    m_controls.setRecordingOn(!m_controls.recordingOn());
}
