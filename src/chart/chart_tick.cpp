#include "chart/chart_tick.h"

#include "chart/chart_surface.h"
#include "core/colors.h"
#include "core/live_values.h"
#include "core/number_text.h"
#include "core/regional_settings.h"
#include "core/shared_settings.h"

#include <algorithm>

namespace {
constexpr int LabelMargin = 40; // right margin kept for the voltage labels
constexpr int ScrollSlack = 45;
constexpr int RulerTop = 14;
constexpr int RulerHeight = 8;
constexpr int RulerEvery = 4;    // marks once the ruler has moved more than this
constexpr int LongMarkEvery = 4; // every fifth mark is wide
constexpr int LabelEvery = 50;   // pixels between clock labels, at least
constexpr int LabelLeft = 45;    // a label ends about at the pen
// Far wider than any desktop, yet small enough to keep pen positions inside
// the painter's fixed-point range.
constexpr int MaxStep = 10000;
} // namespace

ChartTickInput chartTickInput(const SharedSettings &settings, const LiveValues &live, int step,
                              QSize panel, const TypedNumber<int> &lineCount,
                              const TypedNumber<int> &fullScale, const QDateTime &now)
{
    ChartTickInput in;
    in.grid = chartGridInput(settings, panel, lineCount, fullScale);
    in.step = step;
    for (int k = 1; k <= ChannelCount; ++k) {
        in.code[k] = live.codes[k];
        in.offsetStep[k] = settings.OffsetStep[k];
        in.traceColor[k] = toQColor(settings.ChannelColor[k]);
        in.lineWidth[k] = settings.LineWidth[k];
    }
    in.now = now;
    return in;
}

int drawingStep(int stepX)
{
    return std::clamp(stepX, 1, MaxStep);
}

int traceHeight(long double correctedCode, int panelHeight)
{
    const long double perCode = static_cast<long double>(panelHeight - 40) / 1024.0L;
    const long double product = correctedCode * perCode;
    // Codes far outside 0..1024 are drawn off the bitmap; keep them in int range.
    const long double y = std::clamp(panelHeight - product, -1.0e9L, 1.0e9L);
    return roundHalfEven(y) - 15;
}

bool chartRedrawDue(const ChartCursor &cursor, const ChartGridInput &in)
{
    return in.lineCount.valueOr(0) != cursor.GridLines ||
           in.fullScale.valueOr(0) != cursor.GridVolts || in.panel.height() != cursor.GridHeight ||
           in.panel.width() != cursor.GridWidth;
}

void chartTick(const ChartTickInput &in, ChartSurface &chart)
{
    ChartCursor &cursor = chart.cursor;
    if (chartRedrawDue(cursor, in.grid))
        redrawChart(in.grid, chart);

    const int w = in.grid.panel.width();
    const int h = in.grid.panel.height();
    const int step = drawingStep(in.step);

    for (int k = 1; k <= ChannelCount; ++k) {
        const QPoint from(cursor.PlotX, cursor.TraceY[k]);
        cursor.TraceY[k] = traceHeight(correctedCode(in.code[k], in.offsetStep[k]), h);
        chart.line(from, QPoint(cursor.PlotX + step, cursor.TraceY[k]), in.traceColor[k],
                   in.lineWidth[k]);
    }
    cursor.PlotX += step;

    // Scroll left by whole steps until the pen has two steps and the label
    // margin to its right; all those copies are handed over at once.
    const qint64 excess = 2LL * step + cursor.PlotX + ScrollSlack - w;
    if (excess > 0) {
        const int times = int((excess + step - 1) / step);
        chart.scrollLeft(w - LabelMargin, h, step, times);
        cursor.PlotX -= times * step;
    }

    cursor.RulerAcc += step;
    if (cursor.RulerAcc > RulerEvery) {
        QRect mark(cursor.PlotX, RulerTop, 1, RulerHeight);
        if (++cursor.RulerCount > LongMarkEvery) {
            mark.adjust(-1, 0, 0, 0); // two pixels wide, like a 2-pixel pen on x
            cursor.RulerCount = 0;
        }
        chart.fillRect(mark, in.grid.gridColor);
        cursor.RulerAcc = 0;
    }

    cursor.LabelAcc += step;
    if (cursor.LabelAcc > LabelEvery) {
        const int second = in.now.time().second();
        if (second != cursor.LabelSecond) {
            cursor.LabelSecond = second;
            chart.text(QPoint(cursor.PlotX - LabelLeft, 0),
                       regionalTimeText(in.now.time(), in.locale), in.grid.gridColor);
            cursor.LabelAcc = 0;
        }
    }
}
