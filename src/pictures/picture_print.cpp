#include "pictures/picture_print.h"

#include "core/app_error.h"
#include "core/number_text.h"
#include "core/regional_settings.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

PrintChooser printDialogChooser()
{
    return [](QPrinter &printer, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
}

QString printDateLine(const QDateTime &now)
{
    return QStringLiteral("Дата печати ") + now.toString(QStringLiteral("dd.MM.yy")) +
           QStringLiteral("  Время печати ") + regionalTimeText(now.time());
}

void printPicturePage(QPrinter &printer, const QImage &picture, const QString &caption,
                      const QDateTime &now)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("Не удалось начать печать"));
    const int pw = painter.device()->width();
    const int h =
        picture.width() > 0 ? roundHalfEven(double(pw) / picture.width() * picture.height()) : 0;
    painter.drawImage(QRect(0, 0, pw, h), picture);
    // Text is placed by its top-left corner, under the line it names. The date
    // line goes 100 pixels under the caption where the caption's line fits in
    // that; at a printer's resolution it seldom does (a 9-point line is some
    // 150 pixels at 1200 dpi), and the date line then goes a line and a
    // quarter down.
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.lineSpacing();
    const int dateLineTop = h + (line <= 100 ? 100 : line + line / 4);
    painter.drawText(QPoint(0, h + metrics.ascent()), caption);
    painter.drawText(QPoint(0, dateLineTop + metrics.ascent()), printDateLine(now));
    if (!painter.end())
        throw AppError(QStringLiteral("Ошибка печати"));
}
