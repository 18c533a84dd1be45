#pragma once

#include <QWidget>

class QToolButton;

// A pair of arrow buttons holding a whole-number position between two limits.
// A click that changes the position reports it; a click at a limit changes
// nothing and reports nothing.
class UpDown final : public QWidget
{
    Q_OBJECT
public:
    UpDown(int min, int max, QWidget *parent = nullptr);

    int position() const { return m_position; }
    // Sets the position within the limits without reporting it.
    void setPosition(int position);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    void clickUp() { step(+1); }
    void clickDown() { step(-1); }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void changed(int position);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step(int delta);

    int m_min, m_max;
    int m_position = 0;
    QToolButton *m_up, *m_down;
};
