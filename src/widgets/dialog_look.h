#pragma once

#include <QFont>

// The program's two faces: "MS Sans Serif" and "Courier New", or
// metric-compatible stand-ins where they are missing.

// The sans face at a pixel size (the dialogs').
QFont dialogFont(int pixelSize, bool bold = false);
// The sans face at a point size (the main window's 8 points).
QFont sansFont(int pointSize);
// The fixed-width face, bold, at a point size.
QFont monoFont(int pointSize);
