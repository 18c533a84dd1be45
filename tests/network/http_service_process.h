#pragma once

// Plain HTTP requests to a service started by FixedBoxService::startServing.

#include "fixed_box_service.h"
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
