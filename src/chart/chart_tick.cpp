#include "chart/chart_tick.h"

#include "chart/chart_surface.h"
#include "core/colors.h"
#include "core/number_text.h"
#include "core/regional_settings.h"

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

ChartTickInput chartTickInput(const MeasurementState &state, QSize panel,
                              const QString &lineCountText, const QString &fullScaleText,
                              const QDateTime &now)
{
    ChartTickInput in;
    in.grid = chartGridInput(state, panel, lineCountText, fullScaleText);
    in.step = state.StepX;
    for (int k = 1; k <= ChannelCount; ++k) {
        in.code[k] = state.RawCode[k];
        in.offsetStep[k] = state.OffsetStep[k];
        in.traceColor[k] = toQColor(state.ChannelColor[k]);
        in.lineWidth[k] = state.LineWidth[k];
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

bool chartRedrawDue(const MeasurementState &state, const ChartGridInput &in)
{
    return parseIntOr(in.lineCountText, 0) != state.GridLines ||
           parseIntOr(in.fullScaleText, 0) != state.GridVolts ||
           in.panel.height() != state.GridHeight || in.panel.width() != state.GridWidth;
}

void chartTick(MeasurementState &state, const ChartTickInput &in, ChartSurface &chart)
{
    if (chartRedrawDue(state, in.grid))
        redrawChart(state, in.grid, chart);

    const int w = in.grid.panel.width();
    const int h = in.grid.panel.height();
    const int step = drawingStep(in.step);

    for (int k = 1; k <= ChannelCount; ++k) {
        const QPoint from(state.PlotX, state.TraceY[k]);
        state.TraceY[k] = traceHeight(correctedCode(in.code[k], in.offsetStep[k]), h);
        chart.line(from, QPoint(state.PlotX + step, state.TraceY[k]), in.traceColor[k],
                   in.lineWidth[k]);
    }
    state.PlotX += step;

    // Scroll left by whole steps until the pen has two steps and the label
    // margin to its right; all those copies are handed over at once.
    const qint64 excess = 2LL * step + state.PlotX + ScrollSlack - w;
    if (excess > 0) {
        const int times = int((excess + step - 1) / step);
        chart.scrollLeft(w - LabelMargin, h, step, times);
        state.PlotX -= times * step;
    }

    state.RulerAcc += step;
    if (state.RulerAcc > RulerEvery) {
        QRect mark(state.PlotX, RulerTop, 1, RulerHeight);
        if (++state.RulerCount > LongMarkEvery) {
            mark.adjust(-1, 0, 0, 0); // two pixels wide, like a 2-pixel pen on x
            state.RulerCount = 0;
        }
        chart.fillRect(mark, in.grid.gridColor);
        state.RulerAcc = 0;
    }

    state.LabelAcc += step;
    if (state.LabelAcc > LabelEvery) {
        const int second = in.now.time().second();
        if (second != state.LabelSecond) {
            state.LabelSecond = second;
            chart.text(QPoint(state.PlotX - LabelLeft, 0),
                       regionalTimeText(in.now.time(), in.locale), in.grid.gridColor);
            state.LabelAcc = 0;
        }
    }
}
