#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QStringList>

// A query's arguments as the server took them, percent-decoded; the first
// of a name given twice.
using HttpQuery = QMap<QString, QString>;

// What of a request the answer depends on (libmicrohttpd parses the rest).
struct HttpRequest {
    QByteArray method;
    QByteArray path; // percent-decoded, without the query
    HttpQuery query;
    QByteArray host;          // the Host header; empty without one
    QByteArray authorization; // the Authorization header
    QByteArray cookies;       // the Cookie header
    bool hasBody = false;     // Content-Length above 0, or Transfer-Encoding
};

// Whom the server answers: a Host header naming the address it listens on
// (any address literal when it listens on all of them), "localhost", or
// one of the names given. Anything else may be a page of another site that
// had its name resolve to this machine (DNS rebinding).
struct HttpHostRule {
    QHostAddress listening{QHostAddress::LocalHost};
    QStringList names; // "--http-host", any case
};
bool hostAllowed(QByteArrayView hostHeader, const HttpHostRule &rule);

// How a request is let in when a token is asked.
enum class HttpAccess {
    Granted,      // no token asked, or a right bearer token or cookie
    TokenInQuery, // "/?token=…" right: set the cookie and send it on to "/"
    Refused,
};
HttpAccess accessOf(const HttpRequest &request, QByteArrayView token);

// The cookie that stands for the token in a browser, and its whole
// Set-Cookie value. It is worked out from the token, so the token itself is
// never stored in the browser and a restart keeps it valid.
constexpr char HttpSessionCookie[] = "ortavix_session";
QByteArray sessionCookieValue(QByteArrayView token);
QByteArray sessionSetCookie(QByteArrayView token);

// The value of the cookie named `name` in a Cookie header; empty when there
// is none.
QByteArray cookieValue(QByteArrayView cookies, QByteArrayView name);
// The token of "Bearer TOKEN" (the scheme in any case); empty otherwise.
QByteArray bearerToken(QByteArrayView authorization);

// Whether two secrets are equal, in a time that does not tell how much of
// them matched.
bool sameSecret(QByteArrayView a, QByteArrayView b);
