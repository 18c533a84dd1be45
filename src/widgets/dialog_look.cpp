#include "widgets/dialog_look.h"

#include <QStringList>

namespace {
QFont face(const QStringList &families)
{
    QFont f;
    f.setFamilies(families);
    return f;
}

QFont sans()
{
    return face({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("DejaVu Sans")});
}
} // namespace

QFont dialogFont(int pixelSize, bool bold)
{
    QFont f = sans();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QFont sansFont(int pointSize)
{
    QFont f = sans();
    f.setPointSize(pointSize);
    return f;
}

QFont monoFont(int pointSize)
{
    QFont f = face({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("DejaVu Sans Mono")});
    f.setPointSize(pointSize);
    f.setBold(true);
    return f;
}
