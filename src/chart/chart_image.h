#pragma once

#include "chart/chart_canvas.h"
#include "platform/frame_clock.h"

#include <QImage>
#include <QWidget>

// The picture the chart is drawn on. It is as large as the desktop; the panel
// that holds it shows only its top-left part. However often the chart is drawn
// on, the widget repaints at most once per frame (FrameClock::frameMs), which
// is never shorter than the screen's.
class ChartImage final : public QWidget
{
    Q_OBJECT
public:
    explicit ChartImage(QWidget *parent = nullptr);
    // Makes a new picture of the given size, filled with the colour.
    void reset(QSize size, const QColor &fill);
    // What the tick and the redraw draw on.
    ChartCanvas &chart() { return m_chart; }
    const ChartCanvas &chart() const { return m_chart; }
    // The whole picture as it is shown.
    QImage canvas() const { return m_chart.grab(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void chartChanged();
    void showChanges();

    ChartCanvas m_chart;
    FrameTask m_show;
};
