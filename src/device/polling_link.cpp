#include "device/polling_link.h"

#include "core/live_values.h"
#include "platform/error_report.h"

#include <algorithm>
#include <cmath>

LinkTiming LinkTiming::scaled(double factor) const
{
    const auto scale = [factor](int ms) { return std::max(1, int(std::lround(ms * factor))); };
    return {scale(overdueMs), scale(givenUpMs), scale(firstGivenUpMs), scale(quietMs)};
}

PollingLink::PollingLink(LiveValues &live, SerialService &port, QTimer &acquisition,
                         QTimer &emulation, ErrorReport &errors, QObject *parent)
    : QObject(parent), m_live(live), m_port(port), m_acquisition(acquisition),
      m_emulation(emulation)
{
    m_clock.start();
    m_overdue.setSingleShot(true);
    m_settle.setSingleShot(true);
    m_cycleWait.setSingleShot(true);
    // A coarse timer may fire early, and a cycle must never be shorter.
    m_cycleWait.setTimerType(Qt::PreciseTimer);
    connect(&m_overdue, &QTimer::timeout, this, guarded(errors, [this] { replyOverdue(); }));
    connect(&m_settle, &QTimer::timeout, this, guarded(errors, [this] { trySettle(); }));
    connect(&m_cycleWait, &QTimer::timeout, this, guarded(errors, [this] { cycleDue(); }));
    connect(&port, &SerialService::bytesReceived, this,
            guarded(errors, [this](qint64 waiting) { receiveBytes(waiting); }));
    connect(&port, &SerialService::lineChanged, this,
            guarded(errors, [this](ModemLine line, bool on) {
                switch (line) {
                case ModemLine::Cts: reportCts(on); break;
                case ModemLine::Dsr: reportDsr(on); break;
                case ModemLine::Rlsd: reportRlsd(on); break;
                }
            }));
    // A vanished device has already closed the port; say so once.
    connect(&port, &SerialService::failed, this, [this, &errors](const QString &text) {
        forgetPort();
        errors.report(text);
    });
}

bool PollingLink::polling() const
{
    return m_acquisition.isActive() && m_port.isOpen();
}

qint64 PollingLink::overdueMs() const
{
    return std::max<qint64>(m_timing.overdueMs, 2 * m_slowestMs);
}

qint64 PollingLink::givenUpMs() const
{
    if (m_slowestMs < 0)
        return std::max<qint64>(m_timing.firstGivenUpMs, overdueMs());
    return std::max<qint64>(m_timing.givenUpMs, 2 * m_slowestMs);
}

void PollingLink::setCycleMs(int ms)
{
    m_cycleMs = std::max(0, ms);
    if (m_cycleWait.isActive())
        startCycleWait(); // the cycle under way ends by the new time
}

void PollingLink::startPolling()
{
    // What was read before Start may be another box's, or long past.
    m_live.forgetFreshness();
    m_overdueSinceReply = false;
    m_phase = Phase::Armed;
    m_cycleWait.stop();
    if (!m_port.isOpen()) {
        emit portWindowWanted();
        return;
    }
    // The timers first: a request whose write fails is then retried.
    m_acquisition.start();
    m_emulation.stop();
    // A request of an earlier run may still be answered, and a late reply
    // would be taken for input 1's: the chain begins once the line is clear.
    resynchronise();
}

void PollingLink::stopPolling()
{
    m_phase = Phase::Stopped;
    m_acquisition.stop();
    m_emulation.stop();
    m_overdue.stop();
    m_settle.stop();
    m_cycleWait.stop();
    m_settling = false;
    emit stopped();
}

void PollingLink::switchOffAndClose()
{
    if (m_port.isOpen()) {
        for (char letter = 'a'; letter <= 'f'; ++letter)
            m_port.write(QByteArray(1, letter));
        m_outputsLeftOff = true;
    }
    m_port.close();
    forgetPort();
}

void PollingLink::forgetPort()
{
    m_overdue.stop();
    m_settle.stop();
    m_cycleWait.stop();
    m_settling = false;
    m_partial.clear();
    m_unreadSeen = 0;
    // The next port may hold another box. A request still out is kept: its
    // reply may yet arrive on the reopened port.
    m_slowestMs = -1;
    m_live.forgetFreshness();
    m_overdueSinceReply = false;
}

void PollingLink::requestNextInput()
{
    if (!m_port.isOpen() || m_phase == Phase::Stopped)
        return;
    const bool wraps = m_phase == Phase::Armed || m_awaitedInput >= ChannelCount;
    const int next = wraps ? 1 : m_awaitedInput + 1;
    writeRequest(next); // a write that fails leaves the chain where it was
    m_awaitedInput = next;
    m_phase = Phase::Awaiting;
}

void PollingLink::writeRequest(int input)
{
    // Out before the write: a write that fails may still have reached the
    // box, and it becomes overdue like a lost one.
    m_requestOut = true;
    m_requestAtMs = now();
    if (input == 1)
        m_cycleStartMs = m_requestAtMs;
    m_heardSinceRequest = 0;
    m_overdue.start(int(overdueMs()));
    m_port.write(QByteArray(1, char('0' + input)));
}

void PollingLink::countNewBytes(qint64 waiting)
{
    // Someone else emptied the queue (a reopened port): all of it is new.
    const qint64 fresh = waiting >= m_unreadSeen ? waiting - m_unreadSeen : waiting;
    m_unreadSeen = waiting;
    if (fresh <= 0)
        return;
    m_lastByteAtMs = now();
    m_heardSinceRequest += fresh;
    if (m_requestOut && m_heardSinceRequest >= 2)
        replyAnswered(m_lastByteAtMs);
}

void PollingLink::replyAnswered(qint64 atMs)
{
    m_slowestMs = std::max(m_slowestMs, atMs - m_requestAtMs);
    m_requestOut = false;
    m_overdue.stop();
}

void PollingLink::receiveBytes(qint64 waiting)
{
    countNewBytes(waiting); // counted even while stopped: Start must know
    if (!m_acquisition.isActive())
        return; // the bytes stay queued and join the next chunk
    if (m_settling) {
        discardInput();
        trySettle();
        return;
    }
    if (m_cycleWait.isActive()) {
        // No request is out: nothing arriving now answers one.
        discardInput();
        return;
    }
    // A lone byte is half a reply split by the driver: wait for the rest.
    if (m_partial.size() + waiting < 2)
        return;
    QByteArray chunk = m_partial + m_port.read(waiting);
    m_unreadSeen = m_port.bytesWaiting();
    m_partial.clear();
    takeReply(std::move(chunk));
}

void PollingLink::takeReply(QByteArray chunk)
{
    if (chunk.size() < 2) {
        m_partial = std::move(chunk);
        return;
    }
    // The last two bytes are the code, high byte first.
    const int len = int(chunk.size());
    m_lastCode = quint8(chunk.at(len - 2)) * 256 + quint8(chunk.at(len - 1));
    if (m_phase == Phase::Awaiting) {
        m_live.codes[m_awaitedInput] = m_lastCode;
        m_live.codeFresh[m_awaitedInput] = true;
        m_overdueSinceReply = false;
        ++m_repliesStored;
    }
    emit statusChanged(QString::fromUtf8(Exchanging));
    if (waitForCycle())
        return;
    requestNextInput();
}

bool PollingLink::waitForCycle()
{
    const bool cycleEnds = m_phase == Phase::Awaiting && m_awaitedInput >= ChannelCount;
    if (m_cycleMs == 0 || !cycleEnds || !polling() || now() >= m_cycleStartMs + m_cycleMs)
        return false;
    m_phase = Phase::Armed; // no reply is awaited until input 1 goes out
    startCycleWait();
    return true;
}

void PollingLink::startCycleWait()
{
    m_cycleWait.start(int(std::max<qint64>(0, m_cycleStartMs + m_cycleMs - now())));
}

void PollingLink::cycleDue()
{
    // Emulation stops the acquisition tick without a word to the link.
    if (polling())
        requestNextInput();
}

void PollingLink::replyOverdue()
{
    if (!polling() || m_settling)
        return;
    m_overdueSinceReply = true;
    ++m_overdueReplies;
    emit statusChanged(QString::fromUtf8(NoReply));
    resynchronise();
}

void PollingLink::resynchronise()
{
    m_overdue.stop();
    m_cycleWait.stop();
    m_settling = true;
    m_phase = Phase::Armed; // a reply now is stored nowhere
    m_partial.clear();
    discardInput();
    trySettle();
}

void PollingLink::trySettle()
{
    if (!m_settling)
        return;
    if (!polling()) {
        m_settling = false;
        m_settle.stop();
        return;
    }
    const qint64 t = now();
    qint64 due = t;
    if (m_lastByteAtMs >= 0)
        due = std::max(due, m_lastByteAtMs + m_timing.quietMs);
    if (m_requestOut)
        due = std::max(due, m_requestAtMs + givenUpMs());
    if (due > t) {
        m_settle.start(int(due - t));
        return;
    }
    // Answered or given up, and nothing more on the line: begin at input 1.
    m_settling = false;
    m_requestOut = false;
    discardInput();
    m_phase = Phase::Armed;
    requestNextInput();
}

void PollingLink::discardInput()
{
    m_port.discardInput();
    m_unreadSeen = m_port.bytesWaiting();
}

void PollingLink::reportModemLine(bool on)
{
    emit statusChanged(QString::fromUtf8(on ? BoxOn : NoLink));
}

void PollingLink::sendOutputLetters()
{
    if (!m_port.isOpen())
        return;
    m_outputsLeftOff = false;
    for (int k = 1; k <= OutputCount; ++k) {
        const char letter = char((m_live.outputSwitchedOn(k) ? 'A' : 'a') + (k - 1));
        m_port.write(QByteArray(1, letter));
    }
}
