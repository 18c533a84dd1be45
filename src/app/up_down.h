#pragma once

#include <QWidget>

class QToolButton;

// A pair of arrows that steps a whole-number position within limits. It has
// no text of its own; whoever uses it shows the value. Only a click or key
// that really moves the position reports it: a step at a limit does nothing.
class UpDown final : public QWidget
{
    Q_OBJECT
public:
    UpDown(int minimum, int maximum, QWidget *parent = nullptr);

    int position() const { return m_position; }
    // Kept within the limits; reports nothing.
    void setPosition(int position);

    QToolButton *upArrow() const { return m_up; }
    QToolButton *downArrow() const { return m_down; }

signals:
    void clicked(int position);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(int delta);

    int m_minimum;
    int m_maximum;
    int m_position = 0;
    QToolButton *m_up;
    QToolButton *m_down;
};
