/*
 * Colours a label through its palette, whose Window colour is painted only with autoFillBackground
 * on.
 */
#include "widgets/coloured_label.h"

#include <QLabel>

void showOnBackground(QLabel *label, const QString &text, WinColor background)
{
    label->setText(text);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, toQColor(background));
    label->setPalette(p);
    label->setAutoFillBackground(true);
}
