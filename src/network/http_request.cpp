/*
 * Decides from a request's headers and query whether it may be answered. hostAllowed checks the
 * Host header, and accessOf weighs the token from the Authorization header, the page's query and
 * the session cookie, in that order. No state is kept between calls: the cookie is a digest of the
 * token, so accessOf can work out the expected value again instead of looking up a session.
 */
#include "network/http_request.h"

#include <QCryptographicHash>

namespace {

// Checks the form only, one to five digits; the port's value plays no part in the decision.
bool isPort(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool hostAllowed(QByteArrayView hostHeader, const HttpHostRule &rule)
{
    QByteArrayView host = hostHeader.trimmed();
    // "[v6]:port", "[v6]", "name:port", "name"
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        const QByteArrayView rest = host.sliced(close + 1);
        if (!rest.isEmpty() && !(rest.startsWith(':') && isPort(rest.sliced(1))))
            return false;
        // For "[::1]:80" the closing bracket is at 4, so the three characters from 1 are taken:
        // "::1".
        host = host.sliced(1, close - 1);
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        if (!isPort(host.sliced(colon + 1)))
            return false;
        host = host.first(colon);
    }
    // A missing Host header ends here too, as does ":80".
    if (host.isEmpty())
        return false;
    const QString name = QString::fromLatin1(host).toLower();
    if (name == QLatin1String("localhost") || rule.names.contains(name, Qt::CaseInsensitive))
        return true;
    // An address literal goes through no name lookup, so no page can rebind it.
    QHostAddress address;
    // A name that is no address literal fails setAddress; a literal with a scope, such as
    // "fe80::1%eth0", is refused as well.
    if (!address.setAddress(name) || !address.scopeId().isEmpty())
        return false;
    const QHostAddress &on = rule.listening;
    if (on == QHostAddress(QHostAddress::Any) || on == QHostAddress(QHostAddress::AnyIPv4) ||
        on == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    return address.isEqual(on, QHostAddress::TolerantConversion);
}

QByteArray cookieValue(QByteArrayView cookies, QByteArrayView name)
{
    // "a=1; b=2": pairs split by semicolons, spaces around them.
    qsizetype from = 0;
    // After the last pair from becomes size + 1, which ends the loop. A trailing semicolon leaves
    // from equal to size, and the empty pair taken there is skipped.
    while (from <= cookies.size()) {
        qsizetype end = cookies.indexOf(';', from);
        if (end < 0)
            end = cookies.size();
        const QByteArrayView pair = cookies.sliced(from, end - from).trimmed();
        const qsizetype equals = pair.indexOf('=');
        // Splitting at the first equals sign keeps later ones in the value. A pair without a name
        // is skipped, and the first match wins.
        if (equals > 0 && pair.first(equals).trimmed() == name) {
            QByteArrayView value = pair.sliced(equals + 1).trimmed();
            // The length check keeps a lone quote from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.sliced(1, value.size() - 2);
            return value.toByteArray();
        }
        from = end + 1;
    }
    return {};
}

QByteArray bearerToken(QByteArrayView authorization)
{
    const QByteArrayView value = authorization.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0 || value.first(space).compare("Bearer", Qt::CaseInsensitive) != 0)
        return {};
    return value.sliced(space + 1).trimmed().toByteArray();
}

QByteArray sessionCookieValue(QByteArrayView token)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The prefix makes the cookie differ from a plain SHA-256 of the token. Changing it makes
    // every cookie already given out invalid.
    hash.addData("ortavix HTTP session\n");
    hash.addData(token);
    return hash.result().toHex();
}

QByteArray sessionSetCookie(QByteArrayView token)
{
    return QByteArray(HttpSessionCookie) + '=' + sessionCookieValue(token) +
           "; Path=/; HttpOnly; SameSite=Strict";
}

HttpAccess accessOf(const HttpRequest &request, QByteArrayView token)
{
    if (token.isEmpty())
        return HttpAccess::Granted;
    const QByteArray bearer = bearerToken(request.authorization);
    // A wrong bearer token does not refuse the request yet; the query and the cookie may still let
    // it in.
    if (!bearer.isEmpty() && sameSecret(bearer, token))
        return HttpAccess::Granted;
    // Taken in a query only by the page, and only once: it answers with the
    // cookie and a way back to itself without the token.
    const bool page = request.path == "/" || request.path == "/index.html";
    // Once the page's query names a token, that token alone decides: a wrong one is refused even
    // beside a good cookie. On other paths the argument is ignored.
    if (page && request.query.contains(QStringLiteral("token")))
        return sameSecret(request.query.value(QStringLiteral("token")).toUtf8(), token)
                   ? HttpAccess::TokenInQuery
                   : HttpAccess::Refused;
    const QByteArray cookie = cookieValue(request.cookies, HttpSessionCookie);
    if (!cookie.isEmpty() && sameSecret(cookie, sessionCookieValue(token)))
        return HttpAccess::Granted;
    return HttpAccess::Refused;
}

bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    // Equal-length digests, compared without an early way out.
    const QByteArray da = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray db = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    // Gathers every differing bit over all 32 bytes, so it stays 0 only when the digests are the
    // same.
    unsigned char differ = 0;
    for (qsizetype i = 0; i < da.size(); ++i)
        differ |= uchar(da[i]) ^ uchar(db[i]);
    return differ == 0;
}
