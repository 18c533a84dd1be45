// Renders an SVG picture into a square PNG of the given side, for the icon
// sizes a desktop's icon theme looks for.
//   icon_png <input.svg> <side> <output.png>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sideOk = false;
    const int side = args.size() == 4 ? args.at(2).toInt(&sideOk) : 0;
    if (!sideOk || side < 1 || side > 4096) {
        std::fprintf(stderr, "usage: icon_png <input.svg> <side 1..4096> <output.png>\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "icon_png: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(args.at(3), "PNG")) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    return 0;
}
