#pragma once

#include "network/http_reply.h"
#include "network/http_request.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

class Clock;
class LiveValues;
struct MHD_Connection;
struct MHD_Daemon;

// Where the server's answers come from: the live values' snapshot of each
// tick, the clock (which day is today), the directory of the day files, the
// access token (empty: none asked) and the names a Host may give besides the
// address listened on and "localhost".
struct HttpSources {
    const LiveValues *live = nullptr;
    const Clock *clock = nullptr;
    QString directory; // empty: the working directory
    QByteArray token;
    QStringList hostNames;
};

// A read-only HTTP/1.1 server: libmicrohttpd on a thread of its own, so that
// no client ever holds up a tick. It answers GET and HEAD only, takes no
// request body, and nothing it is asked changes an output, a setting or a
// file. What a client can take is bounded: MaxConnections at once and
// MaxPerAddress from one address, ConnectionMemoryBytes for each (a head
// that does not fit is refused), IdleSeconds without a byte either way and
// it is dropped. Day files go out as CSV a piece at a time as the client
// reads them; pictures are drawn on a worker thread, MostChartsAtOnce at
// most. The live texts are made on the engine's thread, at most once a tick
// however many ask, and handed over whole.
class HttpServer final : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned MaxConnections = 64;
    static constexpr unsigned MaxPerAddress = 16;
    static constexpr unsigned IdleSeconds = 10;
    static constexpr size_t ConnectionMemoryBytes = 16 * 1024;
    static constexpr int MostChartsAtOnce = 2;

    explicit HttpServer(QObject *parent = nullptr);
    // Ends what is under way, then the server's thread.
    ~HttpServer() override;

    // Listens there (port 0: any free one). Until serve() every request gets
    // 503 (the service listens before the engine is made, so that an address
    // in use is told before anything starts).
    bool listen(const QHostAddress &address, quint16 port = 0);
    QString errorString() const { return m_error; }
    QHostAddress serverAddress() const { return m_address; }
    quint16 serverPort() const { return m_port; }

    // Answers from these from now on.
    void serve(HttpSources sources);

    struct Exchange; // one request, from its head to its reply's end

private:
    enum class LiveText { Now, Metrics };

    friend struct HttpServerCallbacks; // libmicrohttpd's, on the server's thread

    // On the server's thread.
    void answer(Exchange &exchange);
    void waitForLiveText(Exchange &exchange, LiveText which);
    void drawChart(Exchange &exchange, const struct DaySpanQuery &span, struct ChartSize size);
    void streamCsv(Exchange &exchange, const DaySpanQuery &span);
    // From any thread: the reply is ready, the request goes on.
    void finish(Exchange &exchange, HttpReply reply);

    // On the engine's thread.
    void tickDone();
    void makeLiveTexts();

    MHD_Daemon *m_daemon = nullptr;
    QString m_error;
    QHostAddress m_address;
    quint16 m_port = 0;
    HttpHostRule m_hosts;
    QByteArray m_page;
    HttpSources m_sources; // set once by serve(); the engine's thread reads the rest
    std::atomic<bool> m_serving{false};
    QByteArray m_token;

    QDateTime m_lastReading; // the first tick whose readings were not live, after live ones
    bool m_readingsLive = false;

    // Shared by the threads.
    std::mutex m_mutex;
    QByteArray m_nowBody, m_metricsBody; // this tick's, once made
    std::vector<std::pair<Exchange *, LiveText>> m_waiting;
    bool m_textsAsked = false;
    std::set<Exchange *> m_suspended;
    bool m_stopping = false;
    std::atomic<int> m_charts{0};
    QThreadPool m_chartWork;
};
