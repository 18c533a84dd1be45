#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// Runs screen work once it is due: on the way to sleep, after whatever woke
// the program, so that showing a change costs no wake-up of its own. A timer
// runs it a little later when nothing else wakes the program, or when the
// program is kept too busy to sleep.
class FrameClock final : public QObject
{
public:
    // The clock of the program's event loop.
    static FrameClock &instance();

    // The time between two frames the program shows: the primary screen's
    // frame time, but no less than 40 ms. Twenty-five pictures a second move
    // smoothly, and a repaint costs a window more than a tick does.
    static int frameMs();
    // The time between two texts a readout shows. Numbers are read, not
    // watched: ten a second is as fast as digits can be read, and laying out
    // and drawing text costs more than moving a picture.
    static constexpr int ReadoutMs = 100;
    // Milliseconds on the clock's own steady count.
    qint64 nowMs() const { return m_clock.elapsed(); }

    // Runs `work` once, at nowMs() == dueMs or after. Asking again for the
    // same owner before it runs changes nothing; the work is dropped when
    // its owner is destroyed first.
    void request(QObject *owner, qint64 dueMs, std::function<void()> work);

private:
    FrameClock();
    void runDue();
    void arm();

    struct Pending {
        QPointer<QObject> owner;
        qint64 dueMs;
        std::function<void()> work;
    };
    std::vector<Pending> m_pending;
    QElapsedTimer m_clock;
    QTimer m_late;
};

// One owner's work, run at most once per frame, or once per `periodMs` when
// that is longer: asking for it arms it for the first frame a period after
// it last ran. Asked again after a quiet spell, it runs in the next frame.
class FrameTask
{
public:
    FrameTask(QObject *owner, std::function<void()> work, int periodMs = 0)
        : m_owner(owner), m_work(std::move(work)), m_periodMs(periodMs)
    {
    }

    void request();

private:
    QObject *m_owner;
    std::function<void()> m_work;
    int m_periodMs;
    qint64 m_lastRunMs = -1;
};
