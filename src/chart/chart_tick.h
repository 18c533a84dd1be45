#pragma once

#include "chart/chart_cursor.h"
#include "chart/chart_grid.h"
#include "core/channel_count.h"
#include "core/one_based.h"
#include "core/voltage.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>

class ChartSurface;
class LiveValues;
struct SharedSettings;

// Everything one chart tick draws from, apart from the chart's own cursor
// (ChartSurface::cursor), which it reads and advances.
struct ChartTickInput {
    ChartGridInput grid;                        // also what a redraw needs
    int step = 1;                               // "Шаг по Х"; 0 or below draws as 1
    OneBased<int32_t, ChannelCount> code;       // switched-off inputs at 0
    OneBased<int32_t, ChannelCount> offsetStep; // OffsetStep
    OneBased<QColor, ChannelCount> traceColor;  // ChannelColor
    OneBased<int32_t, ChannelCount> lineWidth;  // LineWidth, 0 draws 1 pixel wide
    QDateTime now;                              // local time for the clock label
    QLocale locale;                             // its time separator
};

// Gathers the tick's input from the shared settings, the live codes and the
// main window's boxes.
ChartTickInput chartTickInput(const SharedSettings &settings, const LiveValues &live, int step,
                              QSize panel, const TypedNumber<int> &lineCount,
                              const TypedNumber<int> &fullScale, const QDateTime &now);

// The step a tick draws with: at least 1, and never so large that the pen
// position leaves the range the painter can rasterise.
int drawingStep(int stepX);

// y of a trace on a panel `panelHeight` high: round(H - c × ((H - 40) / 1024))
// - 15, halves to even; 0 codes land on the 0 V line at H - 15, 1024 on y = 25.
int traceHeight(long double correctedCode, int panelHeight);

// Whether the line count, the full scale or the panel differ from what the
// chart was last redrawn with (boxes that are not integers count as 0).
bool chartRedrawDue(const ChartCursor &cursor, const ChartGridInput &in);

// The acquisition tick's drawing steps, in order: the redraw check, the five trace
// segments, the pen advance, the scroll, the time ruler and the clock label.
void chartTick(const ChartTickInput &in, ChartSurface &chart);
