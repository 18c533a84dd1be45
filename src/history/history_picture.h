#pragma once

#include "core/channel_count.h"
#include "history/day_series.h"
#include "history/time_span.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QLocale>
#include <QRect>
#include <array>

class QImage;

// The history picture painted from a day's series (day_series.h): the
// legend, the grid with its labels, the traces and the output strips.

// The colours the picture is drawn in: the main chart's.
struct HistoryStyle {
    QColor background = Qt::black;
    QColor grid = Qt::darkGreen;
    std::array<QColor, ChannelCount> channels{Qt::yellow, Qt::green, Qt::cyan, Qt::magenta,
                                              Qt::white};
    QColor outputOn = QColor(0x4C, 0xAF, 0x50);
    QFont font;
};

// What a picture shows: the span of the day, the volts its height stands
// for, which channels, and the day's date for the legend.
struct HistoryView {
    TimeSpan span;
    VoltRange volts;
    std::array<bool, ChannelCount> shown{true, true, true, true, true};
    QDate date;
};

// Where each channel's entry ("■ 1") lies in the legend, after the date; a
// click there hides or shows the channel.
std::array<QRect, ChannelCount> legendEntries(const HistoryLayout &layout, const QFont &font);

// A volt label of the axis, in the locale's numbers with as many decimals
// as the grid's step needs: "0,5", "-2", "1500".
QString voltAxisLabel(double volts, double step, const QLocale &locale);

// Draws the whole picture: background, the legend (the date, each channel's
// colour and number, a hidden one struck out), the grid with volts and time
// labels in the locale's numbers, the shown traces, the output strips with
// their names. The cost hangs on the picture's width, hardly on how many
// lines the span holds.
void drawHistory(QImage &picture, const DaySeries &series, const HistoryView &view,
                 const HistoryStyle &style, const QLocale &locale = QLocale());
