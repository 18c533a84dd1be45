#include "widgets/frame_placement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

FramePlacement::FramePlacement(QWidget &window, Place place)
    : QObject(&window), m_window(window), m_place(std::move(place))
{
    window.installEventFilter(this);
    placeWindow(currentFrame());
}

QMargins FramePlacement::currentFrame() const
{
    // Asked of the native window: the widget's own copy of the margins is
    // brought up to date only when it next moves or resizes.
    const QWindow *native = m_window.windowHandle();
    return native && m_window.isVisible() ? native->frameMargins() : m_placedWithFrame;
}

void FramePlacement::placeWindow(QMargins frame)
{
    m_placedWithFrame = frame;
    const QPoint corner = m_place(m_window.size().grownBy(frame));
    if (m_window.windowHandle() && m_window.isVisible())
        m_window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), m_window.size()));
    else
        m_window.move(corner); // before the first show, Qt places the frame
}

bool FramePlacement::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // The native window's exposure comes once the window manager has
        // framed and mapped it.
        if (!m_watchingNativeWindow && m_window.windowHandle()) {
            m_window.windowHandle()->installEventFilter(this);
            m_watchingNativeWindow = true;
        }
        break;
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize:
        if (m_window.isVisible()) {
            const QMargins frame = currentFrame();
            const QSize outer = m_window.size().grownBy(frame);
            // A geometry Qt asked for before the frame was known can arrive
            // after it, putting the inside where the frame belongs.
            const bool insideAtFramePlace =
                !frame.isNull() && m_window.geometry().topLeft() == m_place(outer);
            if (frame != m_placedWithFrame || insideAtFramePlace)
                placeWindow(frame);
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
