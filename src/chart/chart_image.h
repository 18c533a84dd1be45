#pragma once

#include <QImage>
#include <QWidget>

// The picture the chart is drawn on. It is as large as the desktop; the panel
// that holds it shows only its top-left part.
class ChartImage final : public QWidget
{
    Q_OBJECT
public:
    explicit ChartImage(QWidget *parent = nullptr);
    // Makes a new picture of the given size, filled with the colour.
    void reset(QSize size, const QColor &fill);
    QImage &canvas() { return m_image; }
    const QImage &canvas() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
