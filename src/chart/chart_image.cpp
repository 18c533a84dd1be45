#include "chart/chart_image.h"

#include "chart/chart_font.h"

#include <QPaintEvent>
#include <QPainter>

ChartImage::ChartImage(QWidget *parent)
    : QWidget(parent), m_chart(chartFont()), m_show(this, [this] { showChanges(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_chart.setChangeListener([this] { chartChanged(); });
}

void ChartImage::reset(QSize size, const QColor &fill)
{
    m_chart.reset(size, fill);
    resize(size);
}

void ChartImage::chartChanged()
{
    // QWidget::update() alone would repaint after every tick when ticks come
    // faster than frames; changes are gathered and shown once per frame.
    m_show.request();
}

void ChartImage::showChanges()
{
    update(m_chart.takeChanged());
}

void ChartImage::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_chart.draw(p, event->rect());
}
