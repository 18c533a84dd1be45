/*
 * Keeps a picture of the record's span in m_picture and turns wheel, mouse and key input into
 * changes of that span, the shown channels and the cursor. Whatever alters the picture sets
 * m_stale and calls update(); the drawing itself waits until picture() is next asked for, so
 * several changes before a paint cost one redraw. The cursor line, the range band and the focus
 * frame are painted over the picture and never make it stale. Pointer input places the cursor by x
 * through moveCursorTo, while keys place it by index through moveCursorToPoint, which may move the
 * span first.
 */
#include "history/history_chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
// A drag shorter than this is a click, not a range.
constexpr int SmallestRange = 4;
// One notch of the wheel, or one + or -, zooms in or out by this much.
constexpr double NotchZoom = 0.8;
// Shift with an arrow moves the span by this share of its length.
constexpr double KeyPan = 0.1;
} // namespace

HistoryChart::HistoryChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    setAccessibleName(QStringLiteral("График"));
    // Without tracking, move events would come only while a button is held, and the cursor line
    // could not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    // Tells Qt not to clear the widget before a paint, which holds because picture() always has
    // the widget's size and covers it.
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
    // Without a record the series is empty and the date invalid, and drawHistory leaves out an
    // invalid date.
    m_series = m_record ? DaySeries(*m_record) : DaySeries();
    m_view.date = m_record ? m_record->date : QDate();
    m_stale = true;
    // The read-out follows the new values even where the index stays.
    m_cursorPoint = -2;
    // -2 is neither an index nor the -1 for no point, so this call emits cursorMoved; it also
    // calls update() for the new picture.
    moveCursorTo(m_cursorX);
}

void HistoryChart::setStyle(const HistoryStyle &style)
{
    m_style = style;
    // The widget's own font replaces the one in the style passed in. The legend's hit test
    // measures with this same font.
    m_style.font = font();
    m_stale = true;
    update();
}

void HistoryChart::setSpan(TimeSpan span)
{
    if (span == m_span)
        return;
    // The cursor's index and x are left as they were, so callers that want them to fit the new
    // span place the cursor again afterwards.
    m_span = span;
    m_stale = true;
    update();
    emit spanChanged(m_span);
}

void HistoryChart::setCursorAt(double seconds)
{
    // A time outside the span maps to an x outside the plot, which leaves no point under the
    // cursor.
    moveCursorTo(HistoryLayout(size()).xAt(seconds, m_span));
}

void HistoryChart::setChannelShown(int channel, bool shown)
{
    // The bounds are tested first, because a negative channel cast to size_t would index far past
    // the array.
    if (channel < 0 || channel >= ChannelCount || m_view.shown[size_t(channel)] == shown)
        return;
    m_view.shown[size_t(channel)] = shown;
    m_stale = true;
    update();
    emit channelsChanged();
}

void HistoryChart::setFullScale(bool full)
{
    if (full == m_fullScale)
        return;
    m_fullScale = full;
    m_stale = true;
    update();
}

VoltRange HistoryChart::voltRange() const
{
    return m_fullScale ? m_series.range : voltRangeIn(m_series, m_span, m_view.shown);
}

QImage HistoryChart::picture()
{
    // There is no resize handler: a changed widget size is noticed here, by comparing it with the
    // picture's.
    if (m_stale || m_picture.size() != size())
        redraw();
    return m_picture;
}

void HistoryChart::redraw()
{
    // The image is allocated again only when the size changes. Its format must be one that
    // drawHistory asserts, RGB32 or ARGB32.
    if (m_picture.size() != size())
        m_picture = QImage(size(), QImage::Format_RGB32);
    m_view.span = m_span;
    m_view.volts = voltRange();
    drawHistory(m_picture, m_series, m_view, m_style);
    m_stale = false;
}

void HistoryChart::moveCursorTo(double x)
{
    const HistoryLayout layout(size());
    // The x is kept even when no point lies there, so that recordChanged can look again at the
    // same place.
    m_cursorX = x;
    const qsizetype point = m_record && x >= layout.plot.left() && x <= layout.plot.right()
                                ? nearestPoint(*m_record, layout.secondsAt(x, m_span))
                                : -1;
    // Repaints even when the point stays the same: the range band in mouseMoveEvent relies on this
    // call to follow the pointer.
    update();
    if (point != m_cursorPoint) {
        m_cursorPoint = point;
        emit cursorMoved(point);
    }
}

void HistoryChart::moveCursorToPoint(qsizetype point)
{
    if (!m_record || m_record->points.empty())
        return;
    // Clamping makes a step past either end stay on the first or last line. The empty record has
    // to return earlier, as its upper bound would be -1.
    point = std::clamp<qsizetype>(point, 0, qsizetype(m_record->points.size()) - 1);
    const double seconds = secondsOfDay(m_record->points[size_t(point)]);
    // Shifts by the distance from the span's middle to the point: with a span of 3600 to 7200 and
    // a point at 9000, that is 9000 - 5400 = 3600 seconds.
    if (seconds < m_span.from || seconds > m_span.to)
        setSpan(m_span.moved(seconds - (m_span.from + m_span.to) / 2));
    // Must follow setSpan, since the x depends on the span now shown.
    m_cursorX = HistoryLayout(size()).xAt(seconds, m_span);
    update();
    if (point != m_cursorPoint) {
        m_cursorPoint = point;
        emit cursorMoved(point);
    }
}

double HistoryChart::keyAnchor() const
{
    // The upper bound matters when the record shrank in place and recordChanged has not yet looked
    // the cursor up again.
    if (m_record && m_cursorPoint >= 0 && m_cursorPoint < qsizetype(m_record->points.size()))
        return secondsOfDay(m_record->points[size_t(m_cursorPoint)]);
    return (m_span.from + m_span.to) / 2;
}

int HistoryChart::legendEntryAt(QPointF position) const
{
    // The same layout, font and function place the entries when they are drawn, so a click hits
    // what is seen.
    const auto entries = legendEntries(HistoryLayout(size()), m_style.font);
    for (int k = 0; k < ChannelCount; ++k)
        if (entries[size_t(k)].contains(position.toPoint()))
            return k;
    return -1;
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, picture());
    const QRect plot = HistoryLayout(size()).plot;
    if (m_drag == Drag::Range) {
        // A range can be dragged leftwards too, so the ends are put in order for the rectangle.
        const double x0 = std::min(m_dragFrom, m_dragTo), x1 = std::max(m_dragFrom, m_dragTo);
        QColor band = m_style.grid;
        band.setAlpha(80);
        p.fillRect(QRectF(x0, plot.top(), x1 - x0, plot.height()), band);
    }
    const QColor ink = m_style.background.lightness() > 128 ? Qt::black : Qt::white;
    if (m_cursorPoint >= 0) {
        // The line stands at the point the read-out shows, not at the pointer.
        const double x =
            HistoryLayout(size()).xAt(secondsOfDay(m_record->points[m_cursorPoint]), m_span);
        // The cursor's point may lie outside the span, for example after setSpan alone; the line
        // is then left out but the index stays.
        if (x >= plot.left() && x <= plot.right()) {
            p.setPen(QPen(ink, 1, Qt::DashLine));
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(ink, 1, Qt::DotLine));
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, which
        // would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void HistoryChart::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const qsizetype count = m_record ? qsizetype(m_record->points.size()) : 0;
    const auto step = [&](qsizetype by) {
        if (count == 0)
            return;
        if (m_cursorPoint < 0) // the first press shows the line nearest the middle
            moveCursorToPoint(nearestPoint(*m_record, keyAnchor()));
        else
            moveCursorToPoint(m_cursorPoint + by);
    };
    // Zooms around the anchor taken before the span changes, then puts the cursor back on the same
    // line so that its x fits the new span.
    const auto zoom = [&](double factor) {
        const double anchor = keyAnchor();
        setSpan(m_span.zoomedAround(anchor, factor));
        if (m_cursorPoint >= 0)
            moveCursorToPoint(m_cursorPoint);
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int direction = event->key() == Qt::Key_Left ? -1 : 1;
        if (shift) {
            setSpan(m_span.moved(direction * KeyPan * m_span.length()));
            // Placing the cursor by time lets it vanish once its line leaves the span;
            // moveCursorToPoint would pull the span back to it and undo the pan.
            if (m_cursorPoint >= 0)
                setCursorAt(keyAnchor());
        } else {
            step(direction);
        }
        break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(NotchZoom); break;
    case Qt::Key_Minus: zoom(1 / NotchZoom); break;
    case Qt::Key_Home: moveCursorToPoint(0); break;
    case Qt::Key_End: moveCursorToPoint(count - 1); break;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5: {
        // Qt's digit key codes are consecutive, so keys 1 to 5 give channels 0 to 4.
        const int k = event->key() - Qt::Key_1;
        setChannelShown(k, !channelShown(k));
        break;
    }
    // Returns before accept(), so that the base class can pass a key not used here on to the
    // parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void HistoryChart::wheelEvent(QWheelEvent *event)
{
    // Qt counts 120 for a usual wheel notch, and finer devices send fractions. A delta of 240
    // gives 2 notches and a factor of 0.8 * 0.8 = 0.64; -120 gives 1 / 0.8 = 1.25.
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
    if (event->button() == Qt::LeftButton) {
        // Tested before any drag starts, so a click in the legend never becomes a range and its
        // release does nothing.
        if (const int k = legendEntryAt(event->position()); k >= 0) {
            setChannelShown(k, !channelShown(k));
            return;
        }
    }
    const bool move = event->button() == Qt::RightButton || event->button() == Qt::MiddleButton ||
                      (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    if (move)
        m_drag = Drag::Move;
    else if (event->button() == Qt::LeftButton)
        m_drag = Drag::Range;
    else
        return;
    // Both ends start at the press, or the band would first appear stretched to where the previous
    // drag ended.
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
        // Counts from the span at the press, not the last move, so rounding does not add up. With
        // 3600 seconds over 900 pixels, dragging 50 pixels right moves the span 200 seconds
        // earlier, and the traces follow the hand.
        setSpan(m_dragSpan.moved((m_dragFrom - x) * perPixel));
    } else if (m_drag == Drag::Range) {
        m_dragTo = x;
    }
    if (m_drag == Drag::None)
        setCursor(legendEntryAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::CrossCursor);
    moveCursorTo(x);
}

void HistoryChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return;
    // Only a range is applied on release; a move has already set the span with each mouse move.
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
    if (const int k = legendEntryAt(event->position()); k >= 0) {
        setChannelShown(k, !channelShown(k)); // the second click of two quick ones
        return;
    }
    // With no drag in progress, the release that ends the double click returns at once.
    m_drag = Drag::None;
    setSpan(TimeSpan::wholeDay());
}

void HistoryChart::leaveEvent(QEvent *)
{
    // The cursor stays while the widget has focus, because the arrow keys step from it, and during
    // a drag that runs outside the widget.
    if (m_drag == Drag::None && !hasFocus())
        moveCursorTo(-1);
}

void HistoryChart::focusInEvent(QFocusEvent *event)
{
    // The focus frame is painted only while hasFocus() is true, so gaining and losing focus both
    // need a repaint.
    update();
    QWidget::focusInEvent(event);
}

void HistoryChart::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
