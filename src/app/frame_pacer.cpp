#include "app/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window)
{
    m_held.setSingleShot(true);
    m_held.setTimerType(Qt::PreciseTimer);
    connect(&m_held, &QTimer::timeout, this, &FramePacer::release);
    window->installEventFilter(this);
}

int FramePacer::frameMs() const
{
    const QScreen *s = m_window->screen();
    const qreal hz = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    return qBound(4, int(1000.0 / hz), 50);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    const qint64 since = m_lastPaint.isValid() ? m_lastPaint.elapsed() : frameMs();
    if (since < frameMs()) {
        // Qt asks once and waits for the repaint; the held request is sent
        // again when the frame is due, with whatever changed meanwhile.
        if (!m_held.isActive())
            m_held.start(int(frameMs() - since));
        return true;
    }
    m_lastPaint.start();
    return false;
}

void FramePacer::release()
{
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
    m_lastPaint.start();
}
