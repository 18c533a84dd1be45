#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The print dialog: true when the user chose a printer and confirmed. Tests
// put one in its place that prints to a PDF file.
using PrintChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
PrintChooser printDialogChooser();

// "Дата печати dd.mm.yy  Время печати hh:mm:ss", the time with the regional
// time separator.
QString printDateLine(const QDateTime &now);

// One page in printer pixels: the picture stretched across the printable
// width with its aspect kept, the caption under it and the date and time of
// printing 100 pixels below the caption, or further where the caption's line
// is taller than that, in the printer's default font.
// Raises AppError when the printer cannot be used.
void printPicturePage(QPrinter &printer, const QImage &picture, const QString &caption,
                      const QDateTime &now);
