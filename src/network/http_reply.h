#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// What the server sends back for one request, whole.
struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;

    static HttpReply text(int status, const QByteArray &body)
    {
        return {status, "text/plain; charset=utf-8", body + '\n', {}};
    }
};
