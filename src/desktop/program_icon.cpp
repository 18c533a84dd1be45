#include "desktop/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon programIcon()
{
    // The resource lives in a static library: the linker would drop it
    // unless something asks for it by name.
    Q_INIT_RESOURCE(program_icon);
    QSvgRenderer svg(QStringLiteral(":/desktop/ortavix.svg"));
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
