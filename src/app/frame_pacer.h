#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Holds a window's repaints to one per screen frame. Controls that change at
// every tick each ask for a repaint; a fast tick would otherwise repaint the
// window more often than the screen can show it.
class FramePacer final : public QObject
{
public:
    explicit FramePacer(QWidget *window);

    // The time between two frames of the window's screen.
    int frameMs() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();

    QWidget *m_window;
    QElapsedTimer m_lastPaint;
    QTimer m_held;
    bool m_releasing = false;
};
