/*
 * Passes the chart through a BMP file into the viewer and prints the picture the viewer holds, not
 * the image given.
 */
#include "pictures/chart_printout.h"

#include "pictures/chart_capture.h"
#include "pictures/picture_print.h"
#include "pictures/picture_viewer.h"
#include "platform/clock.h"

#include <QFileInfo>
#include <QPrinter>

void printChartPicture(const QImage &chartPicture, PictureViewer &viewer, const Clock &clock)
{
    const QString temporary = QStringLiteral("tmp.bmp");
    // A failed write throws AppError from here, before the viewer is touched; an earlier tmp.bmp
    // is replaced.
    writeBitmap(chartPicture, temporary);
    if (QFileInfo::exists(temporary)) {
        viewer.loadFile(temporary);
        viewer.hide();
    }
    QPrinter printer(QPrinter::HighResolution);
    if (viewer.choosePrinter(printer))
        printPicturePage(printer, viewer.picture(),
                         QStringLiteral("Распечатано с экрана программы Ortavix"), clock.now());
    viewer.close();
}
