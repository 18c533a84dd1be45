// The polling link against a model box on a fake port: replies cut into any
// chunks, sent late or never, stop and start at any moment. Each reply
// carries the number of the input it answers; a code must never land in
// another input.
#include "fuzz_support.h"

#include "core/live_values.h"
#include "device/polling_link.h"
#include "support/fake_serial_service.h"
#include "support/recording_error_report.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <deque>

namespace {

// Short times, so that a run sees replies overdue and given up. The link
// gives a request up after givenUpMs at the soonest; the box answers well
// within that or never, as the link asks of it.
const LinkTiming Timing{5, 30, 30, 2};
constexpr qint64 LatestReplyMs = 15;
constexpr int MostWaitingMs = 120; // per run

class ModelBox : public QObject
{
public:
    explicit ModelBox(FakeSerialService &port) : m_port(port)
    {
        m_clock.start();
        connect(&port, &FakeSerialService::wrote, this, [this](const QByteArray &bytes) {
            for (char c : bytes)
                if (c >= '1' && c <= '5')
                    asked(c - '0');
        });
    }

    // Sends up to n bytes of the replies in hand, oldest first. A reply whose
    // time has passed is never sent, nor the rest of one begun.
    void send(int n)
    {
        QByteArray out;
        while (n > 0 && !m_replies.empty()) {
            Reply &r = m_replies.front();
            if (m_clock.elapsed() - r.askedAtMs > LatestReplyMs) {
                m_replies.pop_front();
                continue;
            }
            const QByteArray part = r.bytes.left(n);
            out += part;
            n -= int(part.size());
            r.bytes.remove(0, part.size());
            if (r.bytes.isEmpty())
                m_replies.pop_front();
        }
        if (!out.isEmpty())
            m_port.receive(out);
    }
    void forget() { m_replies.clear(); }

    int variant = 0;     // 0..99, the low part of every code
    bool prompt = false; // answers whole as soon as the event loop runs

private:
    struct Reply {
        QByteArray bytes;
        qint64 askedAtMs;
    };

    void asked(int input)
    {
        const int code = input * 100 + variant;
        // QByteArray{a, b} would be a copies of b: build the two bytes.
        m_replies.push_back(
            {QByteArray(1, char(code >> 8)) + char(code & 0xFF), m_clock.elapsed()});
        // Never from inside the write: a real port's signals come from the
        // event loop.
        if (prompt)
            QTimer::singleShot(0, this, [this] { send(2); });
    }

    FakeSerialService &m_port;
    QElapsedTimer m_clock;
    std::deque<Reply> m_replies;
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void checkInputs(const LiveValues &live)
{
    for (int k = 1; k <= 5; ++k)
        FUZZ_CHECK(live.codes[k] == 0 || live.codes[k] / 100 == k);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    return 0;
}

// Two bytes a step: what happens, and a number for it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LiveValues live;
    FakeSerialService port;
    port.open(QStringLiteral("box"), 9600);
    QTimer acquisition, emulation;
    acquisition.setInterval(3600 * 1000); // only its running state counts here
    RecordingErrorReport errors;
    PollingLink link(live, port, acquisition, emulation, errors);
    link.setTiming(Timing);
    ModelBox box(port);

    link.startPolling();
    int waited = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const int arg = data[i + 1];
        switch (data[i] % 8) {
        case 0: box.send(1 + arg % 3); break;
        case 1:
        case 2: {
            const int ms = std::min(arg % (data[i] % 8 == 1 ? 4 : 25), MostWaitingMs - waited);
            waited += ms;
            wait(ms);
            break;
        }
        case 3: link.stopPolling(); break;
        case 4: link.startPolling(); break;
        case 5: box.forget(); break;
        case 6: box.variant = arg % 100; break;
        case 7: box.prompt = arg & 1; break;
        }
        checkInputs(live);
    }
    link.stopPolling();
    FUZZ_CHECK(errors.texts.isEmpty());
    return 0;
}
