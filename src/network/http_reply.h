#pragma once

#include <QByteArray>

// What the server sends back for one request.
struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QByteArray extraHeaders; // whole lines, each ending CR LF

    static HttpReply text(int status, const QByteArray &body)
    {
        return {status, "text/plain; charset=utf-8", body + '\n', {}};
    }
};
