#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

// Keeps a top-level window placed by its outer frame. The frame is the window
// manager's and is known only once it has framed the shown window; until then
// outer and inner sizes are the same. The place is worked out again whenever
// the frame's margins change (the first framing, another window manager) or
// a late geometry puts the inside where the frame belongs; never on another
// move, so a window the user has moved stays where it is.
class FramePlacement final : public QObject
{
    Q_OBJECT
public:
    // place: where the frame's top-left corner goes, given its outer size.
    using Place = std::function<QPoint(QSize outerSize)>;
    // Owned by the window, and places it at once.
    FramePlacement(QWidget &window, Place place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeWindow(QMargins frame);
    QMargins currentFrame() const;

    QWidget &m_window;
    Place m_place;
    QMargins m_placedWithFrame;
    bool m_watchingNativeWindow = false;
};
