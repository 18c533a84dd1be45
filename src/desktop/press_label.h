#pragma once

#include <QLabel>

// A label that works as a push button drawn by someone else: it reports the
// press and the release of any mouse button, and a left click whose release
// lands inside it. It takes no keyboard focus.
class PressLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit PressLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void pressed();
    void released();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
