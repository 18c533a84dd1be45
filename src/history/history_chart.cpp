#include "history/history_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
// A drag shorter than this is a click, not a range.
constexpr int SmallestRange = 4;
// One notch of the wheel zooms in or out by this much.
constexpr double NotchZoom = 0.8;
} // namespace

HistoryChart::HistoryChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    setMouseTracking(true);
    setMinimumSize(320, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void HistoryChart::setRecord(const DayRecord *record)
{
    m_record = record;
    recordChanged();
}

void HistoryChart::recordChanged()
{
    m_series = m_record ? DaySeries(*m_record) : DaySeries();
    m_stale = true;
    // The read-out follows the new values even where the index stays.
    m_cursorPoint = -2;
    moveCursorTo(m_cursorX);
}

void HistoryChart::setStyle(const HistoryStyle &style)
{
    m_style = style;
    m_style.font = font();
    m_stale = true;
    update();
}

void HistoryChart::setSpan(TimeSpan span)
{
    if (span == m_span)
        return;
    m_span = span;
    m_stale = true;
    update();
    emit spanChanged(m_span);
}

void HistoryChart::setCursorAt(double seconds)
{
    moveCursorTo(HistoryLayout(size()).xAt(seconds, m_span));
}

QImage HistoryChart::picture()
{
    if (m_stale || m_picture.size() != size())
        redraw();
    return m_picture;
}

void HistoryChart::redraw()
{
    if (m_picture.size() != size())
        m_picture = QImage(size(), QImage::Format_RGB32);
    drawHistory(m_picture, m_series, m_span, m_style);
    m_stale = false;
}

void HistoryChart::moveCursorTo(double x)
{
    const HistoryLayout layout(size());
    m_cursorX = x;
    const qsizetype point = m_record && x >= layout.plot.left() && x <= layout.plot.right()
                                ? nearestPoint(*m_record, layout.secondsAt(x, m_span))
                                : -1;
    update();
    if (point != m_cursorPoint) {
        m_cursorPoint = point;
        emit cursorMoved(point);
    }
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, picture());
    const QRect plot = HistoryLayout(size()).plot;
    if (m_drag == Drag::Range) {
        const double x0 = std::min(m_dragFrom, m_dragTo), x1 = std::max(m_dragFrom, m_dragTo);
        QColor band = m_style.grid;
        band.setAlpha(80);
        p.fillRect(QRectF(x0, plot.top(), x1 - x0, plot.height()), band);
    }
    if (m_cursorPoint >= 0) {
        // The line stands at the point the read-out shows, not at the pointer.
        const double x =
            HistoryLayout(size()).xAt(secondsOfDay(m_record->points[m_cursorPoint]), m_span);
        if (x >= plot.left() && x <= plot.right()) {
            const QColor ink = m_style.background.lightness() > 128 ? Qt::black : Qt::white;
            p.setPen(QPen(ink, 1, Qt::DashLine));
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }
}

void HistoryChart::wheelEvent(QWheelEvent *event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    const HistoryLayout layout(size());
    const double anchor = layout.secondsAt(event->position().x(), m_span);
    setSpan(m_span.zoomedAround(anchor, std::pow(NotchZoom, notches)));
    moveCursorTo(event->position().x());
    event->accept();
}

void HistoryChart::mousePressEvent(QMouseEvent *event)
{
    const bool move = event->button() == Qt::RightButton || event->button() == Qt::MiddleButton ||
                      (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    if (move)
        m_drag = Drag::Move;
    else if (event->button() == Qt::LeftButton)
        m_drag = Drag::Range;
    else
        return;
    m_dragFrom = m_dragTo = event->position().x();
    m_dragSpan = m_span;
    if (m_drag == Drag::Move)
        setCursor(Qt::ClosedHandCursor);
}

void HistoryChart::mouseMoveEvent(QMouseEvent *event)
{
    const double x = event->position().x();
    if (m_drag == Drag::Move) {
        const double perPixel = m_dragSpan.length() / HistoryLayout(size()).plot.width();
        setSpan(m_dragSpan.moved((m_dragFrom - x) * perPixel));
    } else if (m_drag == Drag::Range) {
        m_dragTo = x;
    }
    moveCursorTo(x);
}

void HistoryChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::Range && std::abs(event->position().x() - m_dragFrom) >= SmallestRange) {
        const HistoryLayout layout(size());
        setSpan(TimeSpan::between(layout.secondsAt(m_dragFrom, m_span),
                                  layout.secondsAt(event->position().x(), m_span)));
    }
    m_drag = Drag::None;
    setCursor(Qt::CrossCursor);
    moveCursorTo(event->position().x());
    update();
}

void HistoryChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_drag = Drag::None;
    setSpan(TimeSpan::wholeDay());
}

void HistoryChart::leaveEvent(QEvent *)
{
    if (m_drag == Drag::None)
        moveCursorTo(-1);
}
