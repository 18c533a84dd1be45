#pragma once

#include "history/history_picture.h"

#include <QImage>
#include <QWidget>

// The history's chart: a day's record drawn over a span of the day, with a
// cursor line and a legend. The wheel zooms around the pointer, dragging with
// the left button picks a range to zoom into, dragging with the right or
// middle button (or the left with Shift) moves the span, a double click shows
// the whole day again, a click on a channel in the legend hides or shows it.
// From the keyboard: Left/Right move the cursor a line of the log, Shift with
// them moves the span a tenth of its length, +/- zoom around the cursor,
// Home/End go to the day's first and last line, 1..5 hide or show a channel.
// The volts follow the span shown unless the full scale is asked for.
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

    bool channelShown(int channel) const { return m_view.shown[size_t(channel)]; }
    void setChannelShown(int channel, bool shown);
    // The full scale (the whole file's range and 0) rather than the span's.
    bool fullScale() const { return m_fullScale; }
    void setFullScale(bool full);
    // The volts the height stands for now.
    VoltRange voltRange() const;

    // The picture as shown, legend included, without the cursor; drawn now
    // if it is due.
    QImage picture();

signals:
    void spanChanged(TimeSpan span);
    void cursorMoved(qsizetype point);
    void channelsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Drag { None, Range, Move };
    void redraw();
    void moveCursorTo(double x);
    // The cursor on a line of the record, the span moved to show it.
    void moveCursorToPoint(qsizetype point);
    // The time keys act around: the cursor's line, or the span's middle.
    double keyAnchor() const;
    int legendEntryAt(QPointF position) const;

    const DayRecord *m_record = nullptr;
    HistoryStyle m_style;
    DaySeries m_series;
    TimeSpan m_span;
    HistoryView m_view;
    bool m_fullScale = false;
    QImage m_picture;
    bool m_stale = true;
    qsizetype m_cursorPoint = -1;
    double m_cursorX = -1; // where the cursor line stands; negative when hidden
    Drag m_drag = Drag::None;
    double m_dragFrom = 0; // x where the drag began
    double m_dragTo = 0;   // x where it is now
    TimeSpan m_dragSpan;   // the span when it began
};
