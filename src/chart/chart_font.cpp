#include "chart/chart_font.h"

#include <QStringList>

QFont chartFont()
{
    QFont f;
    // Metric-compatible stand-ins where the designed face is missing.
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
