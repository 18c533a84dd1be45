#include "chart/chart_image.h"

#include <QPaintEvent>
#include <QPainter>

ChartImage::ChartImage(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartImage::reset(QSize size, const QColor &fill)
{
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(fill);
    resize(size);
    update();
}

void ChartImage::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.drawImage(event->rect(), m_image, event->rect());
}
