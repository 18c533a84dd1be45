/*
 * Draws a line edit's panel once through the base style into a pixmap, then copies it from the
 * global QPixmapCache on later paints. Other primitives, and empty rectangles, go straight to the
 * base style.
 */
#include "widgets/panel_cache_style.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOptionFrame>

PanelCacheStyle::PanelCacheStyle()
{
    setParent(qApp);
}

PanelCacheStyle *PanelCacheStyle::instance()
{
    // The application deletes the style as its child; QPointer then reads null instead of
    // dangling.
    static QPointer<PanelCacheStyle> style;
    if (!style)
        style = new PanelCacheStyle;
    return style;
}

void PanelCacheStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != PE_PanelLineEdit || !frame || option->rect.isEmpty()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    // Whatever changes the look must be in this key, or a box gets another's panel.
    const QString key = QStringLiteral("ortavix-panel-%1-%2-%3-%4x%5-%6-%7")
                            .arg(quint32(option->state))
                            .arg(option->palette.cacheKey())
                            .arg(int(option->direction))
                            .arg(option->rect.width())
                            .arg(option->rect.height())
                            .arg(frame->lineWidth)
                            .arg(ratio);
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        // Device pixels: a 120x22 box at ratio 1.5 needs 180x33.
        panel = QPixmap(option->rect.size() * ratio);
        panel.setDevicePixelRatio(ratio);
        panel.fill(Qt::transparent);
        QStyleOptionFrame atOrigin = *frame;
        // Position stays out of the pixmap, so equal boxes anywhere share it.
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter p(&panel);
        QProxyStyle::drawPrimitive(element, &atOrigin, &p, widget);
        // Copying a pixmap still being painted on would force a deep copy.
        p.end();
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(option->rect.topLeft(), panel);
}
