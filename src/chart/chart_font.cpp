/*
 * Builds on dialogFont, so a change there also reaches the chart labels.
 */
#include "chart/chart_font.h"

#include "widgets/dialog_look.h"

QFont chartFont()
{
    QFont f = dialogFont(11);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
