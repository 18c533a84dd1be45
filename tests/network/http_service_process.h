#pragma once

// `ortavix --headless --http 0 ...` as a child process on a simulated box
// with fixed codes, in a directory of its own, and plain requests to it.

#include "fixed_box.h"
#include "support/boxsim_process.h"
#include "support/program_run.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

struct HttpAnswer {
    int status = 0; // 0: no whole answer
    QByteArray headers;
    QByteArray body;
};

// One request on a connection of its own; `raw` is the whole request.
inline HttpAnswer askRaw(quint16 port, const QByteArray &raw, int timeoutMs = 15000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    HttpAnswer answer;
    if (!socket.waitForConnected(timeoutMs))
        return answer;
    socket.write(raw);
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const qsizetype headEnd = got.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QRegularExpressionMatch length =
                QRegularExpression(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"))
                    .match(QString::fromLatin1(got.left(headEnd + 2)));
            const qsizetype want = length.hasMatch() ? length.captured(1).toLongLong() : 0;
            const bool head = raw.startsWith("HEAD ");
            if (head || got.size() >= headEnd + 4 + want) {
                answer.status = got.mid(9, 3).toInt();
                answer.headers = got.left(headEnd);
                answer.body = head ? QByteArray() : got.mid(headEnd + 4, want);
                return answer;
            }
        }
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        got += socket.readAll();
    }
    return answer;
}

inline HttpAnswer askGet(quint16 port, const QByteArray &target, const QByteArray &extra = {})
{
    return askRaw(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                            extra + "\r\n");
}

class HttpServiceProcess
{
public:
    HttpServiceProcess()
    {
        QFile f(m_dir.filePath("Ortavix.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(fixedBoxSettings());
        f.close();
        QProcessEnvironment env = environmentWithoutDisplay();
        env.insert("LC_ALL", "ru_RU.UTF-8");
        m_process.setProcessEnvironment(env);
    }
    ~HttpServiceProcess()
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
    // Starts it and waits for the port it says it listens on; 0 when it does not.
    quint16 start(const BoxSimProcess &box, const QStringList &arguments, int timeoutMs = 15000)
    {
        m_process.start(ORTAVIX_PROGRAM_PATH,
                        QStringList{"--headless", "--dir", m_dir.path(), "--port", box.devicePath(),
                                    "--http", "0"} +
                            arguments);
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

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_errors;
};
