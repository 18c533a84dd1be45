/*
 * Stores the newest text and hands it to the show callback when the frame task runs, so a text
 * replaced before then is skipped. While the widget is hidden, set() only stores, and the Show
 * event delivers the result.
 */
#include "widgets/readout_text.h"

#include <QEvent>
#include <QWidget>

ReadoutText::ReadoutText(QWidget *widget, const QString &text,
                         std::function<void(const QString &)> show)
    : m_widget(widget), m_text(text), m_show(std::move(show)),
      m_task(
          this, [this] { m_show(m_text); }, FrameClock::ReadoutMs)
{
    widget->installEventFilter(this);
}

void ReadoutText::set(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (m_widget->isVisible())
        m_task.request();
}

bool ReadoutText::eventFilter(QObject *watched, QEvent *event)
{
    // Before the first paint, and for a window docked into another too.
    if (watched == m_widget && event->type() == QEvent::Show)
        m_show(m_text);
    return false;
}
