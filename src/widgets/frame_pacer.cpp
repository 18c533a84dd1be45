#include "widgets/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacer::FramePacer(QWidget *window)
    : QObject(window), m_window(window), m_release(this, [this] { release(); })
{
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_releasing)
        return false;
    // Qt asks once and waits for the repaint; the held request is sent again
    // when the frame is due, with whatever changed meanwhile.
    m_release.request();
    return true;
}

void FramePacer::release()
{
    m_releasing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_releasing = false;
}
