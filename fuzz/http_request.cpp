// What of a request reaches our own code once libmicrohttpd has parsed it:
// the query's date, times and picture size, the Host header, the bearer
// token, the cookie and the token in the page's query.
#include "fuzz_support.h"

#include "network/http_days.h"
#include "network/http_request.h"

namespace {

const QByteArray Token = "s3cret-token";

// The input's fields, split at NUL bytes.
QList<QByteArray> fieldsOf(const QByteArray &bytes)
{
    QList<QByteArray> fields = bytes.split('\0');
    while (fields.size() < 9)
        fields << QByteArray();
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    return 0;
}

// Fields: date, from, to, width, height, Host, Authorization, Cookie, token
// in the query.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> f = fieldsOf(fuzz::bytesOf(data, size));
    HttpQuery query;
    const char *names[] = {"date", "from", "to", "width", "height"};
    for (int i = 0; i < 5; ++i)
        if (!f[i].isEmpty())
            query.insert(QString::fromLatin1(names[i]), QString::fromUtf8(f[i]));

    QString error;
    const QDate today(2026, 12, 17);
    if (const std::optional<DaySpanQuery> span = parseDaySpanQuery(query, today, error)) {
        FUZZ_CHECK(span->date.isValid());
        FUZZ_CHECK(!span->from || span->from->isValid());
        FUZZ_CHECK(!(span->from && span->to) || *span->from < *span->to);
        FUZZ_CHECK(query.contains("date") || span->date == today);
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    error.clear();
    if (const std::optional<ChartSize> chart = parseChartSize(query, error)) {
        FUZZ_CHECK(chart->width >= ChartSize::MinWidth && chart->width <= ChartSize::MaxWidth);
        FUZZ_CHECK(chart->height >= ChartSize::MinHeight && chart->height <= ChartSize::MaxHeight);
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }

    const HttpHostRule rule{QHostAddress(QHostAddress::LocalHost), {"board.lan"}};
    hostAllowed(f[5], rule);
    // After a name allowed, only a port may follow.
    const QByteArray port = f[5].trimmed();
    FUZZ_CHECK(!hostAllowed("localhost:" + f[5], rule) ||
               std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }));
    FUZZ_CHECK(!hostAllowed("evil.example:" + f[5], rule));

    const QByteArray bearer = bearerToken(f[6]);
    FUZZ_CHECK(bearer.isEmpty() || f[6].contains(bearer));
    const QByteArray cookie = cookieValue(f[7], HttpSessionCookie);
    FUZZ_CHECK(cookie.isEmpty() || f[7].contains(cookie));

    HttpRequest request;
    request.path = (f[8].size() % 2) ? "/" : "/api/now";
    request.authorization = f[6];
    request.cookies = f[7];
    if (!f[8].isEmpty())
        request.query.insert(QStringLiteral("token"), QString::fromUtf8(f[8]));
    const HttpAccess access = accessOf(request, Token);
    const bool rightCookie = cookie == sessionCookieValue(Token);
    const bool rightQuery = request.path == "/" && request.query.value("token").toUtf8() == Token;
    switch (access) {
    case HttpAccess::Granted:
        FUZZ_CHECK(bearer == Token || (rightCookie && !(request.path == "/" && !f[8].isEmpty())));
        break;
    case HttpAccess::TokenInQuery: FUZZ_CHECK(rightQuery); break;
    case HttpAccess::Refused: FUZZ_CHECK(bearer != Token && !rightQuery); break;
    }
    // The cookie never carries the token.
    FUZZ_CHECK(!sessionSetCookie(Token).contains(Token));
    return 0;
}
