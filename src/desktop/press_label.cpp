#include "desktop/press_label.h"

#include <QMouseEvent>

PressLabel::PressLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PressLabel::mousePressEvent(QMouseEvent *event)
{
    emit pressed();
    event->accept();
}

void PressLabel::mouseReleaseEvent(QMouseEvent *event)
{
    emit released();
    // The label keeps the mouse from press to release, so a release after
    // moving off arrives here too and must not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}
