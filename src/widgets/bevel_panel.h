#pragma once

#include <QFrame>

// A small bordered panel that works as a switch or a push button: it looks
// raised or lowered and reports presses, releases and clicks.
class BevelPanel final : public QFrame
{
    Q_OBJECT
public:
    explicit BevelPanel(QWidget *parent = nullptr);
    bool isLowered() const { return frameShadow() == QFrame::Sunken; }
    void setLowered(bool lowered);

signals:
    void clicked();
    void pressed();
    void released();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
