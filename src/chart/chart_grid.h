#pragma once

#include "core/typed_number.h"

#include <QColor>
#include <QSize>
#include <QString>

class ChartSurface;
struct SharedSettings;

// What a chart redraw reads: the chart panel's size, the line-count and
// full-scale boxes' numbers, and the two chart colours.
struct ChartGridInput {
    QSize panel;                // W × H of the chart panel
    TypedNumber<int> lineCount; // "Кол-во линий" (grid lines)
    TypedNumber<int> fullScale; // "Напряжение, max" (full scale)
    QColor gridColor;
    QColor backColor;
};

// Gathers a redraw's input from the shared settings and the main window's boxes.
ChartGridInput chartGridInput(const SharedSettings &settings, QSize panel,
                              const TypedNumber<int> &lineCount, const TypedNumber<int> &fullScale);

// Line counts below 1 draw one line, above 100 draw 100.
int limitGridLines(int lines);

// The chart redraw: clears the bitmap to the background, draws the grid
// lines with their voltage labels in the right margin and stores what it drew
// with in the chart's cursor (GridLines, GridVolts, GridHeight, GridWidth).
void redrawChart(const ChartGridInput &in, ChartSurface &chart);
