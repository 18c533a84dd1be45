#pragma once

#include "platform/colors.h"

#include <QFont>

class QWidget;

// The dialogs' face: "MS Sans Serif" at a pixel size, or a metric-compatible
// stand-in where it is missing.
QFont dialogFont(int pixelSize, bool bold = false);
