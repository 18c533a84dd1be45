#include "app/dialog_look.h"

#include <QWidget>

QFont dialogFont(int pixelSize, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void setWindowColour(QWidget *window, WinColor colour)
{
    QPalette p = window->palette();
    p.setColor(QPalette::Window, toQColor(colour));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

void setTextColour(QWidget *control, WinColor colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, toQColor(colour));
    control->setPalette(p);
}
