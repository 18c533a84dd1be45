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

// One request on a connection of its own, from the address `from` when
// given (any of 127/8 is this machine); `raw` is the whole request.
inline HttpAnswer askRaw(quint16 port, const QByteArray &raw, int timeoutMs = 15000,
                         const QHostAddress &from = {})
{
    QTcpSocket socket;
    if (!from.isNull())
        socket.bind(from);
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    HttpAnswer answer;
    if (!socket.waitForConnected(timeoutMs))
        return answer;
    socket.write(raw);
    QByteArray got;
    // Starts after the connect, so connecting and answering may each take up to timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const qsizetype headEnd = got.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            // The two bytes past headEnd keep the line break of the last header, without which a
            // Content-Length in last place would not match.
            const QRegularExpressionMatch length =
                QRegularExpression(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(QString::fromLatin1(got.left(headEnd + 2)));
            const bool chunked = got.left(headEnd).toLower().contains("transfer-encoding: chunked");
            if (chunked) {
                // Whole once the last chunk came.
                if (!got.endsWith("\r\n0\r\n\r\n")) {
                    if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                        break;
                    got += socket.readAll();
                    continue;
                }
                // "HTTP/1.1 " is 9 characters, so the three from index 9 are the status code.
                answer.status = got.mid(9, 3).toInt();
                answer.headers = got.left(headEnd);
                // Each turn reads a hexadecimal size line, then skips the data and its line break:
                // for "5\r\nhello\r\n" the next size line starts 2 + 5 + 2 bytes after lineEnd.
                // Size 0 ends the body.
                for (qsizetype at = headEnd + 4;;) {
                    const qsizetype lineEnd = got.indexOf("\r\n", at);
                    const qsizetype size = got.mid(at, lineEnd - at).toLongLong(nullptr, 16);
                    if (size <= 0)
                        break;
                    answer.body += got.mid(lineEnd + 2, size);
                    at = lineEnd + 2 + size + 2;
                }
                return answer;
            }
            const bool head = raw.startsWith("HEAD ");
            // Just a 200 is read up to the close; another status without a length counts as an
            // empty body and returns as soon as its headers are in.
            const bool toClose = !length.hasMatch() && !head && answer.status == 0 &&
                                 got.mid(9, 3).toInt() == 200;
            if (toClose) {
                // Neither a length nor chunks: the body ends with the connection.
                if (socket.state() == QAbstractSocket::ConnectedState &&
                    socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                    got += socket.readAll();
                    continue;
                }
                got += socket.readAll();
                answer.status = got.mid(9, 3).toInt();
                answer.headers = got.left(headEnd);
                answer.body = got.mid(headEnd + 4);
                return answer;
            }
            const qsizetype want = length.hasMatch() ? length.captured(1).toLongLong() : 0;
            // A HEAD answer may state a length but brings no body, so waiting for those bytes
            // would run into the deadline.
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

// `extra` is whole header lines, each with its own "\r\n", since the blank line that ends the head
// follows it directly.
inline HttpAnswer askGet(quint16 port, const QByteArray &target, const QByteArray &extra = {},
                         const QHostAddress &from = {})
{
    return askRaw(port,
                  "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                      extra + "\r\n",
                  15000, from);
}
