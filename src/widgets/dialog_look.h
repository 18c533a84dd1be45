#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include <optional>

// The program's two faces: "MS Sans Serif" and "Courier New", or
// metric-compatible stand-ins where they are missing.

// The sans face at a pixel size (the dialogs').
QFont dialogFont(int pixelSize, bool bold = false);
// The sans face at a point size (the main window's 8 points).
QFont sansFont(int pointSize);
// The fixed-width face, bold, at a point size.
QFont monoFont(int pointSize);
// The fixed-width face, bold, at a pixel size (the dialogs').
QFont monoDialogFont(int pixelSize);

class QLabel;
class QPushButton;
class QWidget;

// What every dialog sets first: its object name, title, fixed size and font.
// Placing and colouring it is for its creation handler.
void setUpDialog(QWidget *dialog, const QString &objectName, const QString &title, QSize size,
                 const QFont &font);
// The dialog's "ОК" button (objectName "Button1").
QPushButton *okButton(QWidget *dialog, const QRect &place);
// A label as wide and high as its text, at a point, in the parent's font
// unless one is given.
QLabel *fittedLabel(QWidget *parent, const QString &text, QPoint at,
                    const std::optional<QFont> &font = std::nullopt);
// A label filling a place, its text aligned in it.
QLabel *placedLabel(QWidget *parent, const QString &text, const QRect &place, Qt::Alignment align);
