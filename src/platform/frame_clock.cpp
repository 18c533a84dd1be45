/*
 * Holds at most one waiting piece of work per owner and runs what is due when the event loop is
 * about to block or the single-shot timer fires. request() queues work and arm() sets the timer;
 * runDue() takes the due work out, runs it and arms again for the rest. FrameTask works out the
 * due time from its last run.
 */
#include "platform/frame_clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int MinFrameMs = 40;

// How long past its time work may wait for something else to wake the
// program before the clock wakes it itself.
int lateMs()
{
    return FrameClock::frameMs() / 2;
}
} // namespace

FrameClock &FrameClock::instance()
{
    static QPointer<FrameClock> clock;
    if (!clock)
        clock = new FrameClock; // owned by the application
    return *clock;
}

FrameClock::FrameClock() : QObject(QCoreApplication::instance())
{
    m_clock.start();
    m_late.setSingleShot(true);
    connect(&m_late, &QTimer::timeout, this, &FrameClock::runDue);
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread()))
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &FrameClock::runDue);
}

int FrameClock::frameMs()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const qreal hz = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    // 60 Hz gives 16 ms, raised to 40; 20 Hz gives 50, kept.
    return qBound(MinFrameMs, int(1000.0 / hz), 100);
}

void FrameClock::request(QObject *owner, qint64 dueMs, std::function<void()> work)
{
    for (const Pending &p : m_pending)
        if (p.owner == owner)
            return;
    m_pending.push_back({owner, dueMs, std::move(work)});
    arm();
}

void FrameClock::arm()
{
    if (m_pending.empty()) {
        m_late.stop();
        return;
    }
    qint64 first = m_pending.front().dueMs;
    for (const Pending &p : m_pending)
        first = std::min(first, p.dueMs);
    const int wait = int(std::max<qint64>(0, first - nowMs()) + lateMs());
    // A running timer is only ever brought forward; if it fires too early, runDue() arms it again.
    if (!m_late.isActive() || m_late.remainingTime() > wait)
        m_late.start(wait);
}

void FrameClock::runDue()
{
    if (m_pending.empty())
        return;
    const qint64 now = nowMs();
    std::vector<Pending> due;
    const auto notDue = std::stable_partition(m_pending.begin(), m_pending.end(),
                                              [now](const Pending &p) { return p.dueMs <= now; });
    // Due work leaves the queue before it runs, because it may call request(), which changes
    // m_pending and must find its owner's place free.
    std::move(m_pending.begin(), notDue, std::back_inserter(due));
    m_pending.erase(m_pending.begin(), notDue);
    for (Pending &p : due)
        if (p.owner)
            p.work();
    arm();
}

void FrameTask::request()
{
    FrameClock &clock = FrameClock::instance();
    const qint64 due =
        m_lastRunMs < 0 ? 0 : m_lastRunMs + std::max(FrameClock::frameMs(), m_periodMs);
    clock.request(m_owner, due, [this, &clock] {
        // Noted before the work runs, so a request made from inside it already waits a full
        // period.
        m_lastRunMs = clock.nowMs();
        m_work();
    });
}
