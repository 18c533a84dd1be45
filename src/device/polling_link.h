#pragma once

#include "core/code_source.h"
#include "platform/serial_service.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>

class ErrorReport;
class LiveValues;

// How long the link waits for the box. The box's replies carry no input
// number, so a reply can only be matched to its request by never having two
// requests out that may still be answered.
struct LinkTiming {
    // A reply is overdue after this, or after twice the slowest reply seen,
    // whichever is longer; the status then says so and the link recovers.
    int overdueMs = 1000;
    // An unanswered request is given up once the line has been quiet this
    // long since it went out, or twice the slowest reply seen, whichever is
    // longer ...
    int givenUpMs = 2000;
    // ... or this while the box has not answered once since the port was
    // taken: a box may answer as late as 3 s.
    int firstGivenUpMs = 4000;
    // The shortest quiet line before the chain starts again, and before a
    // trial cycle is taken as in step.
    int quietMs = 200;

    LinkTiming scaled(double factor) const;
};

// The request/reply chain with the box: one digit out, a two-byte code back,
// the next digit out at once (input 1 waits for its cycle when a cycle time is
// set). It writes each input's code into the live values, and whether it was
// read since the port opened or polling started; works the serial service and
// the two tick timers, and reports its status text; no widgets.
//
// Only one request is ever out, and the link keeps account of the bytes the
// box owes: two for each request written, one paid by each byte heard. A box
// that froze answers every request it queued meanwhile, and a late reply
// shifts every input after it; so a reply overdue, a request given up, or a
// byte nobody asked for puts the link out of step. It then forgets every
// input's freshness, asks nothing until the box owes nothing and the line has
// been quiet for longer than the box's reply spacing, and asks a trial cycle
// whose codes it holds aside; only when the line stays quiet as long again
// after input 5 does it take them, all five at once.
class PollingLink final : public QObject, public CodeSource
{
    Q_OBJECT
public:
    // acquisition: the tick that accepts replies; emulation: the emulation tick.
    // The port's events are handled here; their errors go to the report.
    PollingLink(LiveValues &live, SerialService &port, QTimer &acquisition, QTimer &emulation,
                ErrorReport &errors, QObject *parent = nullptr);

    void startPolling();
    void stopPolling();
    // Exit's port step: all outputs off, then the port closes.
    void switchOffAndClose();
    void requestNextInput();
    void receiveBytes(qint64 waiting);
    void reportCts(bool on) { reportModemLine(on); }
    void reportDsr(bool on) { reportModemLine(on); }
    void reportRlsd(bool on) { reportModemLine(on); }
    // The six output letters from the output states.
    void sendOutputLetters();
    // The box was last told to switch every output off (the exit's port
    // step), not the output states.
    bool outputsLeftOff() const { return m_outputsLeftOff; }

    // Shows a status of the program's own in the link's status box (the
    // emulation says so there).
    void showStatus(const QString &text) { emit statusChanged(text); }

    void setTiming(const LinkTiming &timing) { m_timing = timing; }
    const LinkTiming &timing() const { return m_timing; }
    // A cycle of the five requests begins at most every `ms` ms, counted from
    // one request for input 1 to the next; 0 asks as fast as the box answers.
    // A cycle that took longer goes on at once.
    void setCycleMs(int ms);
    int cycleMs() const { return m_cycleMs; }
    // The slowest reply since the port was taken, in ms; -1 before the first.
    // A reply to a request given up teaches nothing, nor a trial's until the
    // trial has passed.
    qint64 slowestReplyMs() const { return m_slowestMs; }
    // The input whose reply is awaited, 1..5; 0 while none is (before the
    // first request of a chain, waiting for the next cycle, or stopped).
    int awaitedInput() const { return m_phase == Phase::Awaiting ? m_awaitedInput : 0; }
    // Stop was pressed: replies are stored nowhere until Start.
    bool isStopped() const { return m_phase == Phase::Stopped; }
    // The code of the last reply taken, stored or not.
    int32_t lastCode() const { return m_lastCode; }
    // Out of step: replies are held aside until a trial cycle passes.
    bool recovering() const { return m_outOfStep; }
    // Polling, and no reply has been overdue since the last one stored: the
    // box answers each request within the overdue time.
    bool answering() const override { return polling() && !m_overdueSinceReply; }
    // Its codes arrive with the replies, not at the tick.
    bool stepCodes(LiveValues &, const InputSwitches &) override { return false; }
    bool portOpen() const { return m_port.isOpen(); }
    // Replies stored since the start (a trial cycle's five once it is taken),
    // and replies that were overdue ("Нет ответа"): counters for monitoring.
    quint64 repliesStored() const { return m_repliesStored; }
    quint64 overdueReplies() const { return m_overdueReplies; }

    static constexpr const char *Exchanging = "Идёт обмен";
    static constexpr const char *NoReply = "Нет ответа";
    static constexpr const char *BoxOn = "АЦП включен";
    static constexpr const char *NoLink = "Нет связи";

signals:
    void statusChanged(const QString &text);
    // Start found the port closed: the user is to choose and open one.
    void portWindowWanted();
    void stopped();

private:
    // Where the chain stands: the next request asks input 1 (Armed) or the
    // input after the awaited one; Stopped stores and asks nothing.
    enum class Phase { Armed, Awaiting, Stopped };
    // In step: replies are stored as they come. Clearing: nothing is asked
    // until the box owes nothing and the line is quiet. Trial: a cycle whose
    // codes are held aside. Confirming: after the trial's input 5, the line
    // must stay quiet before they are taken.
    enum class Sync { InStep, Clearing, Trial, Confirming };
    // What the bytes just heard were by the account.
    struct Heard {
        bool answered = false;  // they completed the reply to the request out
        bool outOfStep = false; // some answered a request given up, or none
    };

    bool polling() const;
    void reportModemLine(bool on);
    void writeRequest(int input);
    void takeReply(int32_t code);
    Heard countNewBytes(qint64 waiting);
    void replyAnswered(qint64 atMs);
    void replyOverdue();
    void fallOutOfStep();
    bool waitForCycle();
    void startCycleWait();
    void cycleDue();
    void resynchronise();
    void trySettle();
    void giveUpRequest(qint64 atMs);
    void confirmTrial();
    void discardInput();
    void forgetPort();
    qint64 overdueMs() const;
    qint64 givenUpMs() const;
    qint64 spacingMs() const;
    qint64 backoffMs() const;
    qint64 now() const { return m_clock.elapsed(); }

    LiveValues &m_live;
    SerialService &m_port;
    QTimer &m_acquisition;
    QTimer &m_emulation;
    LinkTiming m_timing;
    Phase m_phase = Phase::Armed;
    Sync m_sync = Sync::InStep;
    int m_awaitedInput = 0; // 1..5 while Awaiting
    int32_t m_lastCode = 0;
    QTimer m_overdue;
    QTimer m_settle;
    QTimer m_confirm;
    QTimer m_cycleWait; // runs only between input 5's reply and the next input 1
    QElapsedTimer m_clock;
    std::array<int32_t, 6> m_trialCodes{}; // 1..5: a trial cycle's codes
    // The account of the line. Bytes heard pay what was given up first: the
    // box answers in order.
    qint64 m_owed = 0;                // bytes of the request out still to come
    qint64 m_givenUp = 0;             // bytes of requests given up that may still come
    bool m_outOfStep = false;         // a trial cycle must pass before anything is stored
    bool m_overdueSinceReply = false; // a reply was overdue; none stored since
    bool m_trialRequest = false;      // the request out belongs to a trial
    qint64 m_requestAtMs = 0;
    qint64 m_lastByteAtMs = -1;
    qint64 m_unreadSeen = 0; // unread bytes already counted
    qint64 m_slowestMs = -1;
    qint64 m_paceMs = -1;           // the longest gap between bytes heard while clearing
    qint64 m_clearingByteAtMs = -1; // the last byte heard while clearing
    qint64 m_trialSlowestMs = -1;   // the slowest reply of the trial under way
    int m_givenUpInARow = 0;        // requests given up with no byte heard between
    qint64 m_givenUpAtMs = 0;
    bool m_outputsLeftOff = false;
    int m_cycleMs = 0;
    qint64 m_cycleStartMs = -1; // when the last request for input 1 went out
    quint64 m_repliesStored = 0;
    quint64 m_overdueReplies = 0;
};
