/*
 * Builds the fonts and small widgets that dialogs share. The public font functions start from one
 * of two family lists and add a size in pixels or points. The widget helpers make a child of the
 * given widget, which then owns and deletes it, and return the pointer for further set-up.
 */
#include "widgets/dialog_look.h"

#include <QLabel>
#include <QPushButton>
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
    // Qt takes families in list order, so a later name serves only where the earlier ones are
    // missing.
    return face({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("DejaVu Sans")});
}
QFont mono()
{
    QFont f = face({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("DejaVu Sans Mono")});
    f.setBold(true);
    return f;
}
} // namespace

QFont dialogFont(int pixelSize, bool bold)
{
    QFont f = sans();
    // Pixels, unlike points, do not scale with the screen's logical DPI.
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
    QFont f = mono();
    f.setPointSize(pointSize);
    return f;
}

QFont monoDialogFont(int pixelSize)
{
    QFont f = mono();
    f.setPixelSize(pixelSize);
    return f;
}

void setUpDialog(QWidget *dialog, const QString &objectName, const QString &title, QSize size,
                 const QFont &font)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setFixedSize(size);
    dialog->setFont(font);
}

QPushButton *okButton(QWidget *dialog, const QRect &place)
{
    auto *b = new QPushButton(QStringLiteral("ОК"), dialog);
    b->setObjectName(QStringLiteral("Button1"));
    b->setGeometry(place);
    return b;
}

QLabel *fittedLabel(QWidget *parent, const QString &text, QPoint at,
                    const std::optional<QFont> &font)
{
    auto *l = new QLabel(text, parent);
    if (font)
        l->setFont(*font);
    l->move(at);
    // Must follow setFont(): the size is measured with the label's current font. Text set later is
    // not refitted by itself.
    l->adjustSize();
    return l;
}

QLabel *placedLabel(QWidget *parent, const QString &text, const QRect &place, Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setAlignment(align);
    return l;
}
