#include "app/frame_pacer.h"

#include "platform/frame_clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    // Qt asks once and waits for the repaint; the held request is sent again
    // when the frame is due, with whatever changed meanwhile.
    if (!m_held) {
        m_held = true;
        FrameClock &clock = FrameClock::instance();
        const qint64 due = m_lastPaintMs < 0 ? 0 : m_lastPaintMs + FrameClock::frameMs();
        clock.request(this, due, [this] { release(); });
    }
    return true;
}

void FramePacer::release()
{
    m_held = false;
    m_lastPaintMs = FrameClock::instance().nowMs();
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
