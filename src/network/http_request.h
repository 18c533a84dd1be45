#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrlQuery>

// One request's head as the server takes it: no body is ever accepted, since
// nothing served changes anything.
struct HttpRequest {
    QByteArray method;
    QString path; // percent-decoded
    QUrlQuery query;
    QByteArray authorization;
    bool keepAlive = true;
};

// Heads longer than this are refused (431) and the connection closed.
constexpr qsizetype MaxHttpHeadBytes = 8192;

struct HttpHeadParse {
    enum Outcome { Incomplete, Complete, Bad, TooLarge, HasBody } outcome = Incomplete;
    qsizetype consumed = 0; // bytes of the buffer the head took (Complete)
    HttpRequest request;
};

// The first request head in `buffer` (HTTP/1.0 or 1.1, lines ending CR LF or
// LF). A head with a body (Content-Length above 0, Transfer-Encoding) is
// refused as HasBody.
HttpHeadParse parseHttpHead(QByteArrayView buffer);

// Whether two secrets are equal, in a time that does not tell how much of
// them matched.
bool sameSecret(QByteArrayView a, QByteArrayView b);
