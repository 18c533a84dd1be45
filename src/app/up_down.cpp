/*
 * Leads the arrow buttons and the Up and Down keys into step(), so clamping and reporting a move
 * happen in one place. Minimum must not exceed maximum, since std::clamp requires it.
 */
#include "app/up_down.h"

#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

UpDown::UpDown(int minimum, int maximum, QWidget *parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum)
{
    setFocusPolicy(Qt::StrongFocus);
    auto arrow = [this](Qt::ArrowType type, int delta) {
        auto *b = new QToolButton(this);
        b->setAccessibleName(delta > 0 ? QStringLiteral("Больше") : QStringLiteral("Меньше"));
        b->setArrowType(type);
        b->setAutoRepeat(true);
        // Clicking an arrow takes no focus from this widget, so keyPressEvent still gets the keys.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, delta] { step(delta); });
        return b;
    };
    m_up = arrow(Qt::UpArrow, +1);
    m_down = arrow(Qt::DownArrow, -1);
    // Limits of 5 to 20 start at 5, since 0 lies outside them.
    m_position = std::clamp(0, m_minimum, m_maximum);
}

void UpDown::setPosition(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void UpDown::step(int delta)
{
    const int next = std::clamp(m_position + delta, m_minimum, m_maximum);
    if (next == m_position) return;
    m_position = next;
    emit clicked(m_position);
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

void UpDown::resizeEvent(QResizeEvent *)
{
    // An odd height gives the lower arrow the spare pixel: 21 splits into 10 and 11.
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}
