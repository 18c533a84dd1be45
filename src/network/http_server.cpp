#include "network/http_server.h"

#include "core/live_values.h"
#include "network/http_days.h"
#include "network/http_request.h"
#include "platform/clock.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    }
    return "Error";
}

QByteArray wireReply(const HttpReply &reply, bool withBody, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                     reasonPhrase(reply.status) + "\r\nContent-Type: " + reply.contentType +
                     "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                     "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                     "Content-Security-Policy: default-src 'self'; style-src 'self' "
                     "'unsafe-inline'; script-src 'self' 'unsafe-inline'; frame-ancestors 'none'"
                     "\r\nConnection: " +
                     (keepAlive ? "keep-alive" : "close") + "\r\n" + reply.extraHeaders + "\r\n";
    if (withBody)
        out += reply.body;
    return out;
}

} // namespace

// One client's connection: takes one request head at a time, answers it,
// and reads the next only once the reply is written.
class HttpConnection final : public QObject
{
public:
    HttpConnection(HttpServer &server, QTcpSocket *socket)
        : QObject(&server), m_server(server), m_socket(socket)
    {
        socket->setParent(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(HttpServer::IdleMs);
        connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::serve);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            m_idle.start(); // a reader that keeps up keeps its connection
            if (m_socket->bytesToWrite() == 0)
                written();
        });
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        });
        m_server.m_connections.insert(this);
        m_idle.start();
    }
    ~HttpConnection() override { m_server.m_connections.remove(this); }

    void send(const HttpReply &reply)
    {
        m_waiting = false;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_socket->write(wireReply(reply, !m_head, m_keepAlive));
        m_idle.start();
    }
    void refuse(int status, const QByteArray &why)
    {
        m_closing = true;
        m_keepAlive = false;
        m_head = false;
        m_buffer.clear();
        send(HttpReply::text(status, why));
    }

private:
    void serve()
    {
        // A buffer that holds a whole head is enough; the rest waits in the
        // socket, which the reply's back-pressure keeps small.
        if (m_buffer.size() < MaxHttpHeadBytes)
            m_buffer += m_socket->read(MaxHttpHeadBytes - m_buffer.size());
        if (m_waiting || m_closing || m_socket->bytesToWrite() > 0)
            return;
        const HttpHeadParse parsed = parseHttpHead(m_buffer);
        switch (parsed.outcome) {
        case HttpHeadParse::Incomplete: return;
        case HttpHeadParse::TooLarge: return refuse(431, "request head too large");
        case HttpHeadParse::HasBody: return refuse(413, "no request body is taken");
        case HttpHeadParse::Bad: return refuse(400, "bad request");
        case HttpHeadParse::Complete: break;
        }
        m_buffer.remove(0, parsed.consumed);
        m_keepAlive = parsed.request.keepAlive;
        m_head = parsed.request.method == "HEAD";
        m_closing = !m_keepAlive;
        m_waiting = true;
        m_idle.stop();
        if (const std::optional<HttpReply> reply = m_server.answer(parsed.request, this))
            send(*reply);
    }
    void written()
    {
        if (m_closing) {
            m_socket->disconnectFromHost();
            return;
        }
        // A pipelined request that came with the last one.
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &HttpConnection::serve);
    }

    HttpServer &m_server;
    QTcpSocket *m_socket;
    QTimer m_idle;
    QByteArray m_buffer;
    bool m_waiting = false; // a reply is being worked out
    bool m_keepAlive = true;
    bool m_closing = false;
    bool m_head = false;
};

HttpServer::HttpServer(QObject *parent) : QTcpServer(parent)
{
    Q_INIT_RESOURCE(http_page); // the page lives in a static library
    QFile page(QStringLiteral(":/http/index.html"));
    if (page.open(QIODevice::ReadOnly))
        m_page = page.readAll();
    // One thread: a day file at a time, and the machine's other cores left
    // to the ticks.
    m_fileWork.setMaxThreadCount(1);
}

void HttpServer::serve(HttpSources sources)
{
    m_sources = std::move(sources);
    connect(m_sources.live, &LiveValues::changed, this, &HttpServer::tickDone);
}

HttpServer::~HttpServer()
{
    m_fileWork.clear();
    m_fileWork.waitForDone();
    // While the server is whole: each takes itself off its list.
    while (!m_connections.isEmpty())
        delete *m_connections.begin();
}

void HttpServer::tickDone()
{
    m_nowBody.clear();
    m_metricsBody.clear();
    // The clock is read only when the readings stop being live; while they
    // are, the last reading is as good as now (a tick ago at most).
    const bool live = m_sources.readingsLive();
    if (m_readingsLive && !live)
        m_lastReading = m_sources.clock->now();
    m_readingsLive = live;
}

void HttpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // A reply goes out whole at once, not held back for the client's ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto *connection = new HttpConnection(*this, socket);
    if (m_connections.size() > MaxConnections)
        connection->refuse(503, "too many connections");
    else if (!m_sources.live)
        connection->refuse(503, "starting");
}

bool HttpServer::authorised(const HttpRequest &request) const
{
    if (m_sources.token.isEmpty())
        return true;
    static const QByteArray bearer = "Bearer ";
    if (request.authorization.startsWith(bearer) &&
        sameSecret(request.authorization.mid(bearer.size()).trimmed(), m_sources.token))
        return true;
    const QString key = QStringLiteral("token");
    return request.query.hasQueryItem(key) &&
           sameSecret(request.query.queryItemValue(key, QUrl::FullyDecoded).toUtf8(),
                      m_sources.token);
}

std::optional<HttpReply> HttpServer::answer(const HttpRequest &request, HttpConnection *connection)
{
    if (!authorised(request)) {
        HttpReply reply = HttpReply::text(401, "a token is needed");
        reply.extraHeaders = "WWW-Authenticate: Bearer realm=\"ortavix\"\r\n";
        return reply;
    }
    const QString &path = request.path;
    static const QStringList known{
        "/", "/index.html", "/api/now", "/api/days", "/api/day.csv", "/chart.png", "/metrics"};
    if (!known.contains(path))
        return HttpReply::text(404, "not found");
    if (request.method != "GET" && request.method != "HEAD") {
        HttpReply reply = HttpReply::text(405, "only GET and HEAD");
        reply.extraHeaders = "Allow: GET, HEAD\r\n";
        return reply;
    }
    const LiveValues &live = *m_sources.live;
    const QDateTime now = m_sources.clock->now();
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return HttpReply{200, "text/html; charset=utf-8", m_page, {}};
    if (path == QLatin1String("/api/now")) {
        if (m_nowBody.isEmpty())
            m_nowBody =
                nowJson(live, m_sources.readings, now, m_readingsLive ? now : m_lastReading);
        return HttpReply{200, "application/json", m_nowBody, {}};
    }
    if (path == QLatin1String("/metrics")) {
        if (m_metricsBody.isEmpty())
            m_metricsBody = metricsText(live, m_sources.readings, m_sources.counters());
        return HttpReply{200, "text/plain; version=0.0.4; charset=utf-8", m_metricsBody, {}};
    }
    if (path == QLatin1String("/api/days")) {
        const QString directory = m_sources.directory;
        runFileWork(connection, [directory] {
            return HttpReply{200, "application/json", dayListJson(dayFilesIn(directory)), {}};
        });
        return std::nullopt;
    }
    QString error;
    const std::optional<DaySpanQuery> span = parseDaySpanQuery(request.query, now.date(), error);
    if (!span)
        return HttpReply::text(400, error.toUtf8());
    const QString directory = m_sources.directory;
    if (path == QLatin1String("/api/day.csv")) {
        runFileWork(connection, [directory, span = *span] { return dayCsvReply(directory, span); });
        return std::nullopt;
    }
    const std::optional<ChartSize> size = parseChartSize(request.query, error);
    if (!size)
        return HttpReply::text(400, error.toUtf8());
    runFileWork(connection, [directory, span = *span, size = *size, now] {
        return chartReply(directory, span, size, now);
    });
    return std::nullopt;
}

void HttpServer::runFileWork(HttpConnection *connection, std::function<HttpReply()> work)
{
    if (m_queuedFileWork >= MaxQueuedFileWork) {
        connection->send(HttpReply::text(503, "busy, try again"));
        return;
    }
    ++m_queuedFileWork;
    QPointer<HttpConnection> to(connection);
    m_fileWork.start([this, to, work = std::move(work)] {
        const HttpReply reply = work();
        QMetaObject::invokeMethod(
            this,
            [this, to, reply] {
                --m_queuedFileWork;
                if (to)
                    to->send(reply);
            },
            Qt::QueuedConnection);
    });
}
