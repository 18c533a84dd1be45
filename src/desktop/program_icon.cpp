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
    // The window manager is handed every size at once; larger ones only slow
    // the start, as docks and menus take the installed icon of the desktop
    // entry at those sizes.
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
