#include "chart/chart_image.h"

#include "chart/chart_font.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

ChartImage::ChartImage(QWidget *parent) : QWidget(parent), m_chart(chartFont())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // QWidget::update() alone would repaint after every tick when ticks come
    // faster than frames; changes are gathered and shown once per frame.
    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, &ChartImage::showChanges);
    m_chart.setChangeListener([this] { chartChanged(); });
}

void ChartImage::reset(QSize size, const QColor &fill)
{
    m_chart.reset(size, fill);
    resize(size);
}

void ChartImage::chartChanged()
{
    if (m_frame.isActive()) return;
    const QScreen *s = screen();
    const qreal hz = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    m_frame.start(qBound(4, int(1000.0 / hz), 50));
}

void ChartImage::showChanges()
{
    // Scrolling what is already on screen leaves only the exposed columns
    // to paint; Qt repaints the whole area instead where it cannot scroll.
    const ChartCanvas::Changes c = m_chart.takeChanges();
    if (c.shift > 0)
        scroll(-c.shift, 0, c.scrolled);
    update(c.repaint.boundingRect());
}

void ChartImage::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    for (const QRect &r : event->region())
        m_chart.draw(p, r);
}
