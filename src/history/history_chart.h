#pragma once

#include "history/history_plot.h"

#include <QImage>
#include <QWidget>

// The history's chart: a day's record drawn over a span of the day, with a
// cursor line. The wheel zooms around the pointer, dragging with the left
// button picks a range to zoom into, dragging with the right or middle
// button (or the left with Shift) moves the span, a double click shows the
// whole day again.
class HistoryChart final : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryChart(QWidget *parent = nullptr);

    // The record is kept by the caller and must outlive its use here.
    void setRecord(const DayRecord *record);
    // Call after the record changed in place; the span stays.
    void recordChanged();
    void setStyle(const HistoryStyle &style);

    TimeSpan span() const { return m_span; }
    void setSpan(TimeSpan span);
    // The cursor at a time of day, as if the pointer stood there.
    void setCursorAt(double seconds);
    // The point under the cursor; -1 when there is none.
    qsizetype cursorPoint() const { return m_cursorPoint; }

    // The picture as shown, without the cursor; drawn now if it is due.
    QImage picture();

signals:
    void spanChanged(TimeSpan span);
    void cursorMoved(qsizetype point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum class Drag { None, Range, Move };
    void redraw();
    void moveCursorTo(double x);

    const DayRecord *m_record = nullptr;
    HistoryStyle m_style;
    DaySeries m_series;
    TimeSpan m_span;
    QImage m_picture;
    bool m_stale = true;
    qsizetype m_cursorPoint = -1;
    double m_cursorX = -1; // where the cursor line stands; negative when hidden
    Drag m_drag = Drag::None;
    double m_dragFrom = 0; // x where the drag began
    double m_dragTo = 0;   // x where it is now
    TimeSpan m_dragSpan;   // the span when it began
};
