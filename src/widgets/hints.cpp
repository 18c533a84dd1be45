#include "widgets/hints.h"

#include <QApplication>
#include <QStatusTipEvent>
#include <QWidget>

void setHint(QWidget *control, const QString &hint)
{
    control->setToolTip(hint);
    control->setStatusTip(hint);
    control->setAccessibleName(hint);
}

void setSpokenName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
}

ApplicationEvents::ApplicationEvents(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ApplicationEvents::~ApplicationEvents()
{
    qApp->removeEventFilter(this);
}

bool ApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::StatusTip)
        return QObject::eventFilter(watched, event);
    // Qt sends a status tip when the pointer enters a control that has one and
    // an empty one when it leaves. Taking the event here keeps QMainWindow from
    // covering the status panels with a temporary message.
    const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
    if (tip != m_hint) {
        m_hint = tip;
        emit hintChanged(m_hint);
    }
    return true;
}
