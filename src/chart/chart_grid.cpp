#include "chart/chart_grid.h"

#include "chart/chart_surface.h"
#include "core/colors.h"
#include "core/number_text.h"
#include "core/shared_settings.h"

namespace {
const QString VoltsPattern = QStringLiteral("0.0#");
}

ChartGridInput chartGridInput(const SharedSettings &settings, QSize panel,
                              const TypedNumber<int> &lineCount, const TypedNumber<int> &fullScale)
{
    return {panel, lineCount, fullScale, toQColor(settings.GridColor),
            toQColor(settings.BackColor)};
}

int limitGridLines(int lines)
{
    if (lines <= 0)
        return 1;
    return lines > 100 ? 100 : lines;
}

void redrawChart(const ChartGridInput &in, ChartSurface &chart)
{
    ChartCursor &cursor = chart.cursor;
    const int w = in.panel.width();
    const int h = in.panel.height();
    chart.clear(in.backColor);
    cursor.GridHeight = h;
    cursor.GridWidth = w;
    cursor.GridLines = limitGridLines(in.lineCount.valueOr(1));
    cursor.GridVolts = in.fullScale.valueOr(1);

    // Lines are (H - 40) / N apart; a panel of 40 pixels or less has no room
    // for them and its line step would never reach the bottom.
    if (h <= 40)
        return;
    const int right = w - 40;
    const QLocale locale;
    const QString fullScaleLabel = formatPattern(cursor.GridVolts, VoltsPattern, locale);
    int lineY = 0;
    double ySum = 0.0;
    double voltSum = 0.0;
    // Lines go on below the 0 V line until one lies at or below the panel's
    // bottom edge; the passes are bounded since the step is at least (H-40)/100.
    while (lineY < h) {
        ySum += double(h - 40) / cursor.GridLines;
        lineY = roundHalfEven(ySum) + 25;
        chart.fillRect(QRect(0, lineY, right, 1), in.gridColor);
        chart.fillRect(QRect(0, 25, right, 1), in.gridColor);
        chart.text(QPoint(right + 2, 15), fullScaleLabel, in.gridColor);
        voltSum += double(cursor.GridVolts) / cursor.GridLines;
        chart.text(QPoint(right + 2, lineY - 10),
                   formatPattern(cursor.GridVolts - voltSum, VoltsPattern, locale), in.gridColor);
    }
}
