#pragma once

// `ortavix --headless` as a child process on a simulated box, with the fixed
// box's settings file in a directory of its own.

#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"
#include "fixed_box.h"
#include "support/boxsim_process.h"
#include "support/program_run.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

#include <csignal>

class FixedBoxService
{
public:
    static constexpr int WaitMs = 15000; // generous: the sanitizer build starts slowly

    FixedBoxService()
    {
        QFile f(m_dir.filePath("Ortavix.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(fixedBoxSettings());
        f.close();
        QProcessEnvironment env = environmentWithoutDisplay();
        env.insert("LC_ALL", "ru_RU.UTF-8");
        m_process.setProcessEnvironment(env);
    }
    // A clean stop if it still runs, so that its broker hears "offline".
    ~FixedBoxService()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }
    QString dir() const { return m_dir.path(); }
    qint64 processId() const { return m_process.processId(); }
    // Its name lookups go through a DNS server that is slow to refuse
    // names under .invalid.
    void useSlowResolver()
    {
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert("LD_PRELOAD", ORTAVIX_SLOW_RESOLVER_PATH);
        m_process.setProcessEnvironment(env);
    }
    void start(const BoxSimProcess &box, const QStringList &arguments)
    {
        m_process.start(ORTAVIX_PROGRAM_PATH, QStringList{"--headless", "--dir", m_dir.path(),
                                                          "--port", box.devicePath()} +
                                                  arguments);
    }
    // Starts it serving HTTP on a free port and waits for the port it says it
    // listens on; 0 when it does not.
    quint16 startServing(const BoxSimProcess &box, const QStringList &arguments,
                         int timeoutMs = WaitMs)
    {
        start(box, QStringList{"--http", "0"} + arguments);
        const QRegularExpression said(QStringLiteral("HTTP: http://127\\.0\\.0\\.1:(\\d+)/"));
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            if (const QRegularExpressionMatch m = said.match(errors()); m.hasMatch())
                return quint16(m.captured(1).toUInt());
            m_process.waitForReadyRead(100);
        }
        return 0;
    }
    QString errors()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    int waitForExit()
    {
        if (!m_process.waitForFinished(WaitMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        errors();
        return m_process.exitCode();
    }
    // When the day's lines were logged, oldest first.
    QList<QTime> loggedTimes() const
    {
        DayRecord record;
        QList<QTime> times;
        if (loadDayFile(QDir(dir()).filePath(detailFileName(QDate::currentDate())), record,
                        nullptr))
            for (const DayPoint &point : record.points)
                times << point.time;
        return times;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_errors;
};
