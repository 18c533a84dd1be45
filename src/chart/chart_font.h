#pragma once

#include <QFont>

// The chart bitmap's own font for its clock and voltage labels: the main
// window's 8-point face (11 pixels on the chart's 96 dpi), drawn without
// smoothing so that labels are in the grid colour alone.
QFont chartFont();
