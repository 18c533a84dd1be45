/*
 * Builds a font from families tried in order, sized in pixels rather than points.
 */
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
