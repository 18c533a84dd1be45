/*
 * Answers HTTP requests through libmicrohttpd with the page, live texts, day CSVs and charts.
 * Three threads share the work: the daemon's own runs onRequest and answer, the engine's runs
 * tickDone and makeLiveTexts, and a single pool thread draws charts. A request that must wait for
 * another thread is suspended and listed in m_suspended; that thread stores the reply under
 * m_mutex and resumes the connection, and onRequest is then called again to queue it. listen may
 * come before serve, and until serve has run each request gets 503.
 */
#include "network/http_server.h"

#include "core/live_values.h"
#include "network/http_days.h"
#include "network/now_json_and_metrics.h"
#include "platform/clock.h"
#include "platform/freed_memory.h"

#include <QFile>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// One request's state, made on the first onRequest call, held in libmicrohttpd's context pointer
// and deleted in onCompleted. Other threads may keep a pointer to it only while its connection is
// suspended, since a suspended request is not completed.
struct HttpServer::Exchange {
    MHD_Connection *connection = nullptr;
    HttpRequest request;
    bool answered = false;             // the reply is worked out or under way
    std::optional<HttpReply> reply;    // to queue when the handler is next called
    std::unique_ptr<DayCsvStream> csv; // instead of a reply: a CSV made as it is read
    bool chart = false;                // counts against MostChartsAtOnce
};

namespace {

// Content may come only from this server, inline styles and scripts are permitted, and no page may
// show this one in a frame.
const char ContentSecurityPolicy[] =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'; "
    "frame-ancestors 'none'";

// libmicrohttpd copies header names and values, so the strings passed may be temporaries.
void addCommonHeaders(MHD_Response *response, const QByteArray &contentType)
{
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType.constData());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Content-Security-Policy", ContentSecurityPolicy);
}

bool queue(MHD_Connection *connection, const HttpReply &reply)
{
    // The body is copied because reply may be gone before the daemon has sent it.
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(reply.body.size()), const_cast<char *>(reply.body.constData()),
        MHD_RESPMEM_MUST_COPY);
    if (!response)
        return false;
    addCommonHeaders(response, reply.contentType);
    for (const auto &[name, value] : reply.extraHeaders)
        MHD_add_response_header(response, name.constData(), value.constData());
    const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
    // Drops only our reference; a queued response is kept by its connection until sent. If
    // queueing failed, this frees it.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

// Hands libmicrohttpd the next piece of the CSV. The position argument is ignored because the
// stream is read strictly forward. A negative count from read breaks the connection off, so a
// failed read does not pass for the normal end of the file.
ssize_t readCsv(void *stream, uint64_t, char *to, size_t most)
{
    const qsizetype n = static_cast<DayCsvStream *>(stream)->read(to, qsizetype(most));
    if (n > 0)
        return n;
    return n == 0 ? MHD_CONTENT_READER_END_OF_STREAM : MHD_CONTENT_READER_END_WITH_ERROR;
}

MHD_Result headerValues(void *into, MHD_ValueKind, const char *key, const char *value)
{
    auto &query = *static_cast<HttpQuery *>(into);
    const QString name = QString::fromUtf8(key);
    // The first value of a repeated name stays. An argument without an equals sign comes with a
    // null value and is stored as empty.
    if (!query.contains(name))
        query.insert(name, QString::fromUtf8(value ? value : ""));
    return MHD_YES;
}

QByteArray header(MHD_Connection *connection, const char *name)
{
    const char *value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? QByteArray(value) : QByteArray();
}

// A listening socket of our own, so that the port in use and why are known.
int listeningSocket(const QHostAddress &address, quint16 port, QString &error)
{
    // QHostAddress::Any has neither the IPv4 nor the IPv6 protocol, so "*" takes the IPv4 branch
    // and binds 0.0.0.0.
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    // Non-blocking because the daemon's epoll loop accepts from it; close-on-exec so that a
    // program started from this one does not inherit the port.
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage where{};
    socklen_t length = 0;
    if (v6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&where);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &bytes, sizeof bytes);
        length = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&where);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&where), length) != 0 || ::listen(fd, 64) != 0) {
        // Read before close, which may change errno.
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

// With port 0 the kernel picks a free port, and getsockname is how the number is learnt. Returns 0
// when the socket cannot be asked.
quint16 boundPort(int fd)
{
    sockaddr_storage where{};
    socklen_t length = sizeof where;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&where), &length) != 0)
        return 0;
    if (where.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&where)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&where)->sin_port);
}

} // namespace

// Static functions, as libmicrohttpd calls plain function pointers; the server argument is the
// HttpServer given to MHD_start_daemon.
struct HttpServerCallbacks {
    static MHD_Result onRequest(void *server, MHD_Connection *connection, const char *url,
                                const char *method, const char *version, const char *uploadData,
                                size_t *uploadDataSize, void **context);
    static void onCompleted(void *server, MHD_Connection *connection, void **context,
                            MHD_RequestTerminationCode why);
};

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    Q_INIT_RESOURCE(http_page); // the page lives in a static library
    QFile page(QStringLiteral(":/http/index.html"));
    if (page.open(QIODevice::ReadOnly))
        m_page = page.readAll();
    // One picture at a time, and the machine's other cores left to the ticks.
    // Always on the same thread: a new one would take a new malloc arena, and
    // what the last picture freed in the old one would stay resident.
    m_chartWork.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread for good; by default the pool would end it after 30
    // seconds.
    m_chartWork.setExpiryTimeout(-1);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    const int fd = listeningSocket(address, port, m_error);
    if (fd < 0)
        return false;
    // The listening address is stored before the daemon starts, because the daemon's thread reads
    // m_hosts.
    m_address = address;
    m_port = boundPort(fd);
    m_hosts.listening = address;
    // The port argument is 0 because the socket passed in is already bound. A running daemon owns
    // that socket and closes it when stopped. MHD_ALLOW_SUSPEND_RESUME is required for the
    // suspending done in drawChart and waitForLiveText.
    m_daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, &HttpServerCallbacks::onRequest, this, MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_CONNECTION_LIMIT, MaxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        MaxPerAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemoryBytes,
        MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds, MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_NOTIFY_COMPLETED, &HttpServerCallbacks::onCompleted, this, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(fd);
        m_error = QStringLiteral("libmicrohttpd не запустился");
        return false;
    }
    return true;
}

// The order matters. m_stopping first keeps further requests from being suspended; then charts not
// yet begun are dropped and the running one finishes; then whatever is still suspended gets 503
// and is resumed, since libmicrohttpd must not be stopped with suspended connections. The daemon
// is stopped last.
HttpServer::~HttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_chartWork.clear();
    // Waited for without the mutex, which the running chart needs in finish.
    m_chartWork.waitForDone();
    if (m_daemon) {
        {
            // Those waiting on the engine or on a picture never queued.
            std::lock_guard lock(m_mutex);
            for (Exchange *exchange : m_suspended) {
                exchange->reply = HttpReply::text(503, "stopping");
                MHD_resume_connection(exchange->connection);
            }
            m_suspended.clear();
            m_waiting.clear();
        }
        // Joins the daemon's thread, so it is called with the mutex released: that thread may be
        // waiting for it in drawChart or waitForLiveText.
        MHD_stop_daemon(m_daemon);
    }
}

void HttpServer::serve(HttpSources sources)
{
    m_sources = std::move(sources);
    m_hosts.names = m_sources.hostNames;
    m_token = m_sources.token;
    connect(m_sources.live, &LiveValues::changed, this, &HttpServer::tickDone);
    // The release store pairs with the acquire load in answer: a request that sees true also sees
    // the sources, host names and token set above. They are read there without the mutex, so they
    // must not change afterwards.
    m_serving.store(true, std::memory_order_release);
}

void HttpServer::tickDone()
{
    {
        std::lock_guard lock(m_mutex);
        // The texts are only dropped here and made again when a request asks, so a tick that
        // nobody asks about costs no formatting, and many requests within one tick share one text.
        m_nowBody.clear();
        m_metricsBody.clear();
    }
    const LiveSnapshot &snapshot = m_sources.live->snapshot;
    // Taken only on the change from live to not live, so later ticks without live readings leave
    // it alone. No mutex is needed, as makeLiveTexts reads it on this same thread.
    if (m_readingsLive && !snapshot.readingsLive)
        m_lastReading = snapshot.time;
    m_readingsLive = snapshot.readingsLive;
}

// Called several times for one request. For a GET of /api/now with no text ready, the first call
// records the head and returns, the second runs answer, which suspends the connection, and a
// third, after the resume, finds the reply and queues it.
MHD_Result HttpServerCallbacks::onRequest(void *server, MHD_Connection *connection, const char *url,
                                          const char *method, const char *, const char *,
                                          size_t *uploadDataSize, void **context)
{
    using Exchange = HttpServer::Exchange;
    auto &self = *static_cast<HttpServer *>(server);
    auto *exchange = static_cast<Exchange *>(*context);
    if (!exchange) {
        exchange = new Exchange;
        *context = exchange;
        exchange->connection = connection;
        HttpRequest &request = exchange->request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &headerValues, &request.query);
        request.host = header(connection, MHD_HTTP_HEADER_HOST);
        request.authorization = header(connection, MHD_HTTP_HEADER_AUTHORIZATION);
        request.cookies = header(connection, MHD_HTTP_HEADER_COOKIE);
        const QByteArray length = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // "Content-Length: 0" counts as no body; any Transfer-Encoding counts as one, its length
        // being unknown beforehand.
        request.hasBody = (!length.isEmpty() && length != "0") ||
                          !header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING).isEmpty();
        // A reply queued now, on the head alone, closes the connection after
        // it: that is for a request with a body, refused unread. The others
        // are answered on the next call, and the connection is kept.
        if (!request.hasBody)
            return MHD_YES;
    }
    // A body is never taken: what came of one is dropped.
    *uploadDataSize = 0;
    // Keeps the call after a resume from running answer again, which could suspend the request a
    // second time or count its chart twice.
    if (!exchange->answered) {
        exchange->answered = true;
        self.answer(*exchange);
    }
    if (exchange->csv) {
        // Ownership passes to the response, whose free callback deletes the stream when the last
        // reference goes, also when the client leaves halfway.
        DayCsvStream *stream = exchange->csv.release();
        MHD_Response *response = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, size_t(DayFilePieces::PieceBytes), &readCsv, stream,
            [](void *s) { delete static_cast<DayCsvStream *>(s); });
        if (!response) {
            // Without a response no free callback will run, so the stream is deleted by hand.
            delete stream;
            return MHD_NO;
        }
        addCommonHeaders(response, "text/csv; charset=utf-8");
        MHD_add_response_header(response, "Content-Disposition",
                                ("inline; filename=\"" + stream->fileName() + '"').constData());
        const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        MHD_destroy_response(response);
        return queued;
    }
    if (exchange->reply) {
        const HttpReply reply = std::move(*exchange->reply);
        exchange->reply.reset();
        return queue(connection, reply) ? MHD_YES : MHD_NO;
    }
    return MHD_YES; // suspended until its reply is made
}

void HttpServerCallbacks::onCompleted(void *server, MHD_Connection *, void **context,
                                      MHD_RequestTerminationCode)
{
    auto *exchange = static_cast<HttpServer::Exchange *>(*context);
    // The context is still null when the request ended before onRequest was called for it.
    if (!exchange)
        return;
    // The place is given back when the request is over, not when the picture is drawn, so the
    // limit also covers pictures still being sent.
    if (exchange->chart)
        --static_cast<HttpServer *>(server)->m_charts;
    delete exchange;
    *context = nullptr;
}

// Ends in one of three ways: a reply set, a CSV stream set, or the connection suspended. The
// checks run from general to particular, and the first to fail decides. The token comes before the
// path, so a caller without it gets 401 for known and unknown paths alike, while a POST to an
// unknown path with a right token gets 404, not 405.
void HttpServer::answer(Exchange &exchange)
{
    const HttpRequest &request = exchange.request;
    const auto reply = [&exchange](HttpReply r) { exchange.reply = std::move(r); };
    if (!m_serving.load(std::memory_order_acquire))
        return reply(HttpReply::text(503, "starting"));
    if (request.hasBody)
        return reply(HttpReply::text(413, "no request body is taken"));
    if (!hostAllowed(request.host, m_hosts))
        return reply(HttpReply::text(
            421, "this server answers only to its own address, localhost or --http-host"));
    const HttpAccess access = accessOf(request, m_token);
    if (access == HttpAccess::Refused) {
        HttpReply r = HttpReply::text(401, "a token is needed");
        r.extraHeaders = {{"WWW-Authenticate", "Bearer realm=\"ortavix\""}};
        return reply(r);
    }
    const QByteArray &path = request.path;
    // Every path here needs its own branch below: one without it would fall through to the chart
    // code at the end.
    static const QList<QByteArray> known{
        "/", "/index.html", "/api/now", "/api/days", "/api/day.csv", "/chart.png", "/metrics"};
    if (!known.contains(path))
        return reply(HttpReply::text(404, "not found"));
    // HEAD takes the same way as GET; libmicrohttpd sends the headers and leaves out the body.
    if (request.method != "GET" && request.method != "HEAD") {
        HttpReply r = HttpReply::text(405, "only GET and HEAD");
        r.extraHeaders = {{"Allow", "GET, HEAD"}};
        return reply(r);
    }
    if (access == HttpAccess::TokenInQuery) {
        // The token leaves the address bar, and no link of the page carries it.
        HttpReply r = HttpReply::text(303, "see /");
        // On 303 the browser asks for "/" with a GET that carries the new cookie, which accessOf
        // then grants.
        r.extraHeaders = {{"Location", "/"}, {"Set-Cookie", sessionSetCookie(m_token)}};
        return reply(r);
    }
    if (path == "/" || path == "/index.html")
        return reply(HttpReply{200, "text/html; charset=utf-8", m_page, {}});
    if (path == "/api/now")
        return waitForLiveText(exchange, LiveText::Now);
    if (path == "/metrics")
        return waitForLiveText(exchange, LiveText::Metrics);
    if (path == "/api/days")
        return reply(
            HttpReply{200, "application/json", dayListJson(dayFilesIn(m_sources.directory)), {}});
    QString error;
    // Only /api/day.csv and /chart.png come this far, and both take the same span arguments.
    const std::optional<DaySpanQuery> span =
        parseDaySpanQuery(request.query, m_sources.clock->now().date(), error);
    if (!span)
        return reply(HttpReply::text(400, error.toUtf8()));
    if (path == "/api/day.csv")
        return streamCsv(exchange, *span);
    const std::optional<ChartSize> size = parseChartSize(request.query, error);
    if (!size)
        return reply(HttpReply::text(400, error.toUtf8()));
    drawChart(exchange, *span, *size);
}

// Only opens the stream; readCsv pulls the rows later, piece by piece. A failure to open can still
// be told with a proper status, as no header has been sent yet.
void HttpServer::streamCsv(Exchange &exchange, const DaySpanQuery &span)
{
    auto stream = std::make_unique<DayCsvStream>();
    HttpReply failure;
    if (!stream->open(m_sources.directory, span, failure)) {
        exchange.reply = failure;
        return;
    }
    exchange.csv = std::move(stream);
}

void HttpServer::drawChart(Exchange &exchange, const DaySpanQuery &span, ChartSize size)
{
    // Counted first and taken back when over the limit. exchange.chart is still false then, so
    // onCompleted does not subtract it a second time.
    if (++m_charts > MostChartsAtOnce) {
        --m_charts;
        exchange.reply = HttpReply::text(503, "busy, try again");
        return;
    }
    // Set before the stopping check below, so that a request turned away there also gives its
    // place back in onCompleted.
    exchange.chart = true;
    const QString directory = m_sources.directory;
    const QDateTime now = m_sources.clock->now();
    Exchange *to = &exchange;
    // Under the mutex: the worker cannot resume it before it is suspended,
    // and the destructor sees either the work started or the server stopping.
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        exchange.reply = HttpReply::text(503, "stopping");
        return;
    }
    // Listed before the work starts, because finish answers only an exchange it finds in
    // m_suspended.
    m_suspended.insert(&exchange);
    MHD_suspend_connection(exchange.connection);
    // The worker gets its own copies of the directory, span, size and time, and draws without the
    // mutex, so live texts are still served meanwhile.
    m_chartWork.start([this, to, directory, span, size, now] {
        HttpReply reply = chartReply(directory, span, size, now);
        // A whole day's points are freed but kept by the allocator otherwise.
        returnFreedMemory();
        finish(*to, std::move(reply));
    });
}

void HttpServer::waitForLiveText(Exchange &exchange, LiveText which)
{
    bool ask = false;
    {
        std::lock_guard lock(m_mutex);
        // A reference to the shared text, good only under the mutex; the reply below takes its own
        // copy.
        const QByteArray &ready = which == LiveText::Now ? m_nowBody : m_metricsBody;
        if (!ready.isEmpty()) {
            exchange.reply =
                which == LiveText::Now
                    ? HttpReply{200, "application/json", ready, {}}
                    : HttpReply{200, "text/plain; version=0.0.4; charset=utf-8", ready, {}};
            return;
        }
        if (m_stopping) {
            exchange.reply = HttpReply::text(503, "stopping");
            return;
        }
        m_waiting.emplace_back(&exchange, which);
        m_suspended.insert(&exchange);
        // One call serves everyone waiting: of three requests within the same tick, the first
        // posts makeLiveTexts and the other two just join m_waiting.
        ask = !m_textsAsked;
        m_textsAsked = true;
        // Suspended before the engine's thread can resume it.
        MHD_suspend_connection(exchange.connection);
    }
    if (ask)
        QMetaObject::invokeMethod(this, &HttpServer::makeLiveTexts, Qt::QueuedConnection);
}

void HttpServer::makeLiveTexts()
{
    // Here, on the engine's thread, between its ticks; under the mutex, so
    // that whoever came to wait meanwhile is answered too (they take
    // microseconds).
    std::lock_guard lock(m_mutex);
    // The first to wait for a kind of text has it made; the rest reuse it, as do later requests
    // until tickDone clears it.
    for (const auto &[exchange, which] : m_waiting) {
        QByteArray &body = which == LiveText::Now ? m_nowBody : m_metricsBody;
        if (body.isEmpty()) {
            const LiveSnapshot &snapshot = m_sources.live->snapshot;
            body =
                which == LiveText::Now ? nowJson(snapshot, m_lastReading) : metricsText(snapshot);
        }
        exchange->reply =
            which == LiveText::Now
                ? HttpReply{200, "application/json", body, {}}
                : HttpReply{200, "text/plain; version=0.0.4; charset=utf-8", body, {}};
        // Removed from the set before the resume, after which the daemon's thread may complete the
        // request and delete the exchange.
        m_suspended.erase(exchange);
        MHD_resume_connection(exchange->connection);
    }
    m_waiting.clear();
    // Cleared under the same lock as m_waiting, so a request that comes next posts a new call
    // instead of waiting for one already done.
    m_textsAsked = false;
}

// Runs on the chart thread. Whoever takes the exchange out of m_suspended is the one to answer it;
// when it is no longer there the pointer must not be followed, as the exchange may have been
// deleted.
void HttpServer::finish(Exchange &exchange, HttpReply reply)
{
    std::lock_guard lock(m_mutex);
    if (!m_suspended.erase(&exchange))
        return; // the server is stopping and has answered it
    exchange.reply = std::move(reply);
    MHD_resume_connection(exchange.connection);
}
