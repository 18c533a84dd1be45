#pragma once

#include "platform/frame_clock.h"

#include <QObject>

class QWidget;

// Holds a window's repaints to one per frame (FrameClock::frameMs). Controls
// that change at every tick each ask for a repaint; a fast tick would
// otherwise repaint the window at every tick. The held repaint is made
// when its frame is due, on the way to sleep after a later wake-up where one
// comes soon enough, so pacing adds no wake-ups of its own.
class FramePacer final : public QObject
{
public:
    explicit FramePacer(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();

    QWidget *m_window;
    FrameTask m_release;
    bool m_releasing = false;
};
