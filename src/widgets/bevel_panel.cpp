/*
 * Turns left-button and key presses on a framed panel into pressed, released and clicked signals.
 * The event handlers leave the frame alone, so an owner that wants a pushed-in look must call
 * setLowered().
 */
#include "widgets/bevel_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>

BevelPanel::BevelPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
    setFocusPolicy(Qt::TabFocus); // reachable from the keyboard
    setCursor(Qt::PointingHandCursor);
}

void BevelPanel::setLowered(bool lowered)
{
    setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised);
}

void BevelPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QFrame::mousePressEvent(event);
}

void BevelPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit released();
        // A release outside the panel still emits released but not clicked, so dragging off it
        // cancels the click.
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    }
    QFrame::mouseReleaseEvent(event);
}

void BevelPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        // The key press alone sends the whole sequence; nothing waits for the key to come up.
        emit pressed();
        emit released();
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
