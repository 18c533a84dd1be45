#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

// The chart as a picture: (outer width − 154) × (outer height − 129) of the
// main window's outer size, holding the chart panel's pixels from its
// top-left corner, cut at the right and bottom. The size is held within the
// panel: where the window's frame and bars are taller or wider than the
// figures allow for, the picture would otherwise hold blank rows or columns.
QImage chartPictureFromPanel(QSize mainOuterSize, const QImage &panelPixels);

// The name proposed for a saved chart: "mm.dd.yy_hh.mm.ss.bmp".
QString chartPictureName(const QDateTime &at);

// Writes the picture as a BMP under exactly this name. Raises AppError naming
// the file and the fault; a failed write leaves no file behind.
void writeBitmap(const QImage &picture, const QString &path);
