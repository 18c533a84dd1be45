/*
 * Steps a whole number up or down between two fixed limits. Both buttons and both arrow keys go
 * through step, the one place that emits changed, so listeners hear only of real moves.
 * setPosition clamps in the same way but stays silent.
 */
#include "widgets/up_down.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The start is the value nearest to zero within the limits: 5 for limits 5 to 9. qBound needs min
// not above max.
UpDown::UpDown(int min, int max, QWidget *parent)
    : QWidget(parent), m_min(min), m_max(max), m_position(qBound(min, 0, max)),
      m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(QStringLiteral("Больше"));
    m_down->setAccessibleName(QStringLiteral("Меньше"));
    for (QToolButton *b : {m_up, m_down}) {
        // While a button is held, clicked repeats, so the position keeps stepping.
        b->setAutoRepeat(true);
        // Focus stays on this widget, so the arrow keys reach keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setFocusPolicy(Qt::TabFocus);
}

void UpDown::setPosition(int position)
{
    m_position = qBound(m_min, position, m_max);
}

void UpDown::step(int delta)
{
    // At a maximum of 10, a step up gives min(11, 10) = 10, equal to the old position, so nothing
    // is emitted.
    const int next = qBound(m_min, m_position + delta, m_max);
    if (next == m_position)
        return;
    m_position = next;
    emit changed(m_position);
}

void UpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        step(+1);
    else if (event->key() == Qt::Key_Down)
        step(-1);
    else
        QWidget::keyPressEvent(event);
}
