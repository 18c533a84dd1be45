#pragma once

#include "network/http_live_texts.h"
#include "network/http_reply.h"
#include "network/mqtt_publisher.h"

#include <QDateTime>
#include <QSet>
#include <QTcpServer>
#include <QThreadPool>
#include <functional>

class Clock;
class HttpConnection;
struct HttpRequest;

// Where the server's answers come from: the live values and their readings
// in the user's units, the engine's counters, the directory of the day files,
// and the access token (empty: none asked).
struct HttpSources {
    const LiveValues *live = nullptr;
    const Clock *clock = nullptr;
    ReadingSource readings;
    std::function<HttpCounters()> counters;
    std::function<bool()> readingsLive; // asked once a tick, so kept cheap
    QString directory;                  // empty: the working directory
    QByteArray token;
};

// A read-only HTTP/1.1 server on the engine's event loop: the page, the live
// values as JSON and metrics, the day files as CSV and pictures. It answers
// GET and HEAD only, takes no request body, and nothing it is asked changes
// an output, a setting or a file. What could hold up the ticks is bounded:
// at most MaxConnections at once (more are refused with 503), a head of at
// most MaxHttpHeadBytes, a client that sends no whole request or reads no
// reply for IdleMs is dropped, one request per connection at a time, and
// the day files are read and drawn on a worker thread of its own.
class HttpServer final : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr int MaxConnections = 64;
    static constexpr int IdleMs = 10000;
    static constexpr int MaxQueuedFileWork = 16;

    explicit HttpServer(QObject *parent = nullptr);
    // Waits for the file work under way.
    ~HttpServer() override;

    // Answers from these from now on; until then every request gets 503
    // (the server listens before the engine is made, so that an address in
    // use is told before anything starts).
    void serve(HttpSources sources);

    // New scales and units (the service's settings read again).
    void useReadings(ReadingSource readings) { m_sources.readings = std::move(readings); }
    qsizetype openConnections() const { return m_connections.size(); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    friend class HttpConnection;
    // The reply now, or none when file work will send it later.
    std::optional<HttpReply> answer(const HttpRequest &request, HttpConnection *connection);
    bool authorised(const HttpRequest &request) const;
    void runFileWork(HttpConnection *connection, std::function<HttpReply()> work);
    void tickDone();

    HttpSources m_sources;
    QByteArray m_page;
    QDateTime m_lastReading; // when the readings were last live
    bool m_readingsLive = false;
    // Worked out at most once per tick however many ask.
    QByteArray m_nowBody, m_metricsBody;
    QThreadPool m_fileWork;
    QSet<HttpConnection *> m_connections;
    int m_queuedFileWork = 0;
};
