#pragma once

#include "platform/colors.h"

#include <QFont>

class QWidget;

// The dialogs' face: "MS Sans Serif" at a pixel size, or a metric-compatible
// stand-in where it is missing.
QFont dialogFont(int pixelSize, bool bold = false);

// Window colour of a whole window, text colour of one control.
void setWindowColour(QWidget *window, WinColor colour);
void setTextColour(QWidget *control, WinColor colour);
