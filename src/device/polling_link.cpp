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
    m_confirm.setSingleShot(true);
    m_cycleWait.setSingleShot(true);
    // A coarse timer may fire early, and a cycle must never be shorter, nor
    // the quiet line that confirms a trial.
    m_cycleWait.setTimerType(Qt::PreciseTimer);
    m_confirm.setTimerType(Qt::PreciseTimer);
    connect(&m_overdue, &QTimer::timeout, this, guarded(errors, [this] { replyOverdue(); }));
    connect(&m_settle, &QTimer::timeout, this, guarded(errors, [this] { trySettle(); }));
    connect(&m_confirm, &QTimer::timeout, this, guarded(errors, [this] { confirmTrial(); }));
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

qint64 PollingLink::spacingMs() const
{
    // Longer than the box takes between two replies of a backlog: its
    // slowest reply, or the widest gap heard while a backlog was cleared.
    return std::max<qint64>(m_timing.quietMs, 2 * std::max(m_slowestMs, m_paceMs));
}

qint64 PollingLink::backoffMs() const
{
    // A box that froze queues every request: after the second request given
    // up in a row, ask ever more rarely, so a long freeze queues a handful.
    if (m_givenUpInARow < 2)
        return 0;
    const int doublings = std::min(m_givenUpInARow - 2, 3);
    return givenUpMs() << doublings;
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
    m_confirm.stop();
    m_sync = Sync::InStep;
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
    m_sync = Sync::InStep; // a trial under way is dropped; Start clears the line
    m_acquisition.stop();
    m_emulation.stop();
    m_overdue.stop();
    m_settle.stop();
    m_confirm.stop();
    m_cycleWait.stop();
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
    m_confirm.stop();
    m_cycleWait.stop();
    m_sync = Sync::InStep; // Start clears the line again
    m_unreadSeen = 0;
    // The next port may hold another box. The account is kept: replies owed
    // may yet arrive on the reopened port.
    m_slowestMs = -1;
    m_paceMs = -1;
    m_live.forgetFreshness();
    m_overdueSinceReply = false;
}

void PollingLink::requestNextInput()
{
    if (!m_port.isOpen() || m_phase == Phase::Stopped)
        return;
    const bool wraps = m_phase == Phase::Armed || m_awaitedInput >= ChannelCount;
    const int next = wraps ? 1 : m_awaitedInput + 1;
    // Awaited before the write: a write that fails may still have reached
    // the box, and its reply must land in this input, not the one before.
    m_awaitedInput = next;
    m_phase = Phase::Awaiting;
    writeRequest(next);
}

void PollingLink::writeRequest(int input)
{
    // Owed before the write: a write that fails may still have reached the
    // box, and it becomes overdue like a lost one.
    m_owed = 2;
    m_trialRequest = m_sync == Sync::Trial;
    m_requestAtMs = now();
    if (input == 1)
        m_cycleStartMs = m_requestAtMs;
    m_overdue.start(int(overdueMs()));
    m_port.write(QByteArray(1, char('0' + input)));
}

PollingLink::Heard PollingLink::countNewBytes(qint64 waiting)
{
    // Someone else emptied the queue (a reopened port): all of it is new.
    qint64 fresh = waiting >= m_unreadSeen ? waiting - m_unreadSeen : waiting;
    m_unreadSeen = waiting;
    Heard heard;
    if (fresh <= 0)
        return heard;
    const qint64 t = now();
    if (m_sync == Sync::Clearing) {
        // A backlog's pace: gaps between its bytes, not the freeze before it.
        if (m_clearingByteAtMs >= 0 && t - m_clearingByteAtMs < givenUpMs())
            m_paceMs = std::max(m_paceMs, t - m_clearingByteAtMs);
        m_clearingByteAtMs = t;
    }
    m_lastByteAtMs = t;
    m_givenUpInARow = 0; // the box is there again

    // The box answers in order: requests given up are paid first.
    const qint64 late = std::min(fresh, m_givenUp);
    m_givenUp -= late;
    fresh -= late;
    const qint64 paid = std::min(fresh, m_owed);
    m_owed -= paid;
    fresh -= paid;
    if (paid > 0 && m_owed == 0) {
        replyAnswered(t);
        heard.answered = true;
    }
    heard.outOfStep = late > 0 || fresh > 0;
    if (heard.outOfStep)
        m_outOfStep = true;
    return heard;
}

void PollingLink::replyAnswered(qint64 atMs)
{
    // A trial's replies may be a backlog's: their times count once the
    // trial has passed, and one after its overdue time never.
    const qint64 took = atMs - m_requestAtMs;
    if (!m_trialRequest)
        m_slowestMs = std::max(m_slowestMs, took);
    else if (took <= overdueMs())
        m_trialSlowestMs = std::max(m_trialSlowestMs, took);
    m_overdue.stop();
}

void PollingLink::receiveBytes(qint64 waiting)
{
    const Heard heard = countNewBytes(waiting); // counted even while stopped: Start must know
    if (!m_acquisition.isActive())
        return; // the bytes stay queued and are thrown away at Start
    if (m_sync == Sync::Clearing) {
        discardInput();
        trySettle();
        return;
    }
    if (heard.outOfStep) {
        fallOutOfStep();
        return;
    }
    if (m_outOfStep && m_sync == Sync::InStep) {
        discardInput(); // the port was lost on the way back: Start clears the line
        return;
    }
    // A lone byte is half a reply split by the driver: wait for the rest.
    if (!heard.answered)
        return;
    // By the account, the unread input is exactly the reply, high byte first.
    const QByteArray reply = m_port.read(waiting);
    m_unreadSeen = m_port.bytesWaiting();
    if (reply.size() < 2)
        return;
    const qsizetype len = reply.size();
    takeReply(quint8(reply.at(len - 2)) * 256 + quint8(reply.at(len - 1)));
}

void PollingLink::takeReply(int32_t code)
{
    m_lastCode = code;
    const bool trial = m_sync == Sync::Trial;
    if (m_phase == Phase::Awaiting) {
        if (trial) {
            m_trialCodes[std::size_t(m_awaitedInput)] = code;
        } else {
            m_live.codes[m_awaitedInput] = code;
            m_live.codeFresh[m_awaitedInput] = true;
            m_overdueSinceReply = false;
            ++m_repliesStored;
        }
    }
    emit statusChanged(QString::fromUtf8(Exchanging));
    if (trial && m_awaitedInput >= ChannelCount) {
        // A backlog still being answered would go on after the trial's last
        // reply: the line must stay quiet past the box's spacing.
        m_sync = Sync::Confirming;
        m_phase = Phase::Armed;
        m_confirm.start(int(std::max(spacingMs(), 2 * m_trialSlowestMs)));
        return;
    }
    if (waitForCycle())
        return;
    requestNextInput();
}

void PollingLink::confirmTrial()
{
    if (m_sync != Sync::Confirming || !polling())
        return;
    for (int k = 1; k <= ChannelCount; ++k) {
        m_live.codes[k] = m_trialCodes[std::size_t(k)];
        m_live.codeFresh[k] = true;
    }
    m_repliesStored += ChannelCount;
    m_slowestMs = std::max(m_slowestMs, m_trialSlowestMs);
    m_overdueSinceReply = false;
    m_outOfStep = false;
    m_sync = Sync::InStep;
    if (m_cycleMs > 0 && now() < m_cycleStartMs + m_cycleMs) {
        startCycleWait();
        return;
    }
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
    if (!polling() || m_sync == Sync::Clearing)
        return;
    m_overdueSinceReply = true;
    ++m_overdueReplies;
    emit statusChanged(QString::fromUtf8(NoReply));
    fallOutOfStep();
}

void PollingLink::fallOutOfStep()
{
    // Any input may have taken another's code since the line slipped: none
    // counts as read until a trial cycle has passed.
    m_outOfStep = true;
    m_live.forgetFreshness();
    resynchronise();
}

void PollingLink::resynchronise()
{
    m_overdue.stop();
    m_cycleWait.stop();
    m_confirm.stop();
    m_sync = Sync::Clearing;
    m_clearingByteAtMs = -1;
    m_phase = Phase::Armed; // a reply now is stored nowhere
    discardInput();
    trySettle();
}

void PollingLink::giveUpRequest(qint64 atMs)
{
    // Lost, or queued in a box that froze: its reply may still come.
    m_givenUp += m_owed;
    m_owed = 0;
    m_outOfStep = true;
    ++m_givenUpInARow;
    m_givenUpAtMs = atMs;
}

void PollingLink::trySettle()
{
    if (m_sync != Sync::Clearing)
        return;
    if (!polling()) {
        m_sync = Sync::InStep;
        m_settle.stop();
        return;
    }
    const qint64 t = now();
    if (m_owed > 0) {
        // Given up only once the line has been quiet that long: bytes still
        // coming are a backlog the request waits behind.
        const qint64 giveUpAt = std::max(m_requestAtMs, m_lastByteAtMs) + givenUpMs();
        if (giveUpAt > t) {
            m_settle.start(int(giveUpAt - t));
            return;
        }
        giveUpRequest(t);
    }
    // Out of step, a backlog may still be answered at the box's pace: wait
    // past its spacing, so that the trial does not queue behind it.
    qint64 due = m_givenUpAtMs + backoffMs();
    if (m_lastByteAtMs >= 0)
        due = std::max(due, m_lastByteAtMs + (m_outOfStep ? spacingMs() : m_timing.quietMs));
    if (due > t) {
        m_settle.start(int(due - t));
        return;
    }
    discardInput();
    m_phase = Phase::Armed;
    if (m_outOfStep) {
        // The quiet line is taken for the backlog's end; the trial's quiet
        // line after input 5 checks it.
        m_givenUp = 0;
        m_trialSlowestMs = -1;
        m_sync = Sync::Trial;
    } else {
        m_sync = Sync::InStep;
    }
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
