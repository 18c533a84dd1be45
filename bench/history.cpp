// The history window over a full day's detail file (86,400 data lines, about
// 6.8 MB), in one run:
// - the day-file reader, and opening the day in the window up to its first
//   frame drawn at 1920 × 1080, each against reading the same file whole and
//   splitting it into lines;
// - a redraw of the whole day against one of a minute's span, 1920 pixels
//   wide: the traces are reduced to pixel columns, so the span shown should
//   barely matter.
// Each is timed several times, alternately, and the medians compared.

#include "daylog/cp1251_lines.h"
#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"
#include "history/day_series.h"
#include "history/history_chart.h"
#include "history/history_picture.h"
#include "history/history_window.h"
#include "widgets/error_report_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QDate Day(2026, 12, 15);

// A day as the log leaves it: the header, then one line a second, newest
// first, with a stop every hour.
QByteArray fullDay()
{
    QStringList lines = detailHeaderLines(Day).mid(0, DetailHeaderSize);
    for (int s = 86399; s >= 0; --s) {
        const QTime t = QTime(0, 0).addSecs(s);
        QStringList fields{t.toString(QStringLiteral("hh:mm:ss"))};
        for (int k = 1; k <= ChannelCount; ++k)
            fields << QStringLiteral("%1,%2")
                          .arg(k * 2 - 1, 2, 10, QLatin1Char('0'))
                          .arg(s % 1000, 3, 10, QLatin1Char('0'));
        for (int n = 1; n <= OutputCount; ++n)
            fields << ((s / 60 + n) % 2 ? QStringLiteral("1") : QStringLiteral("0"));
        lines << detailDataLine(fields);
        if (s % 3600 == 0)
            lines << detailSeparatorLine();
    }
    return encodeCrLfLines(lines);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A day file of the caller's (a soak's, say) instead of the made-up one.
    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(detailFileName(Day));
    if (argc <= 1) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(fullDay()) < 0)
            return 1;
    }
    ErrorReportWindow errors;
    HistoryWindow window(errors, [&] { return path; });
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> bare, reader, opened;
    qsizetype lines = 0, points = 0;
    DayRecord record;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        lines = splitTextLines(decodeCp1251(f.readAll())).size();
        bare.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        record = DayRecord{};
        QString error;
        if (!loadDayFile(path, record, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        points = qsizetype(record.points.size());
        reader.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        {
            // Read on the window's own thread; the frame comes once it is shown.
            QEventLoop untilRead;
            QObject::connect(&window, &HistoryWindow::fileRead, &untilRead, &QEventLoop::quit);
            window.openFile(path);
            untilRead.exec();
        }
        const QImage firstFrame = window.chart()->picture();
        opened.push_back(t.nsecsElapsed() / 1e6);
        if (firstFrame.isNull())
            return 1;
    }
    const double b = median(bare), r = median(reader), o = median(opened);
    std::printf("full day (%lld lines, %lld points): read and split %.1f ms; day-file reader "
                "%.1f ms, ratio %.2f; opened with its first frame (%d × %d) %.1f ms, ratio %.2f "
                "(aim: at most 5)\n",
                (long long)lines, (long long)points, b, r, r / b, window.chart()->width(),
                window.chart()->height(), o, o / b);

    // Redraws at 1920 pixels across, the whole day and a minute at noon:
    // the picture alone, and the chart as the window repaints it when the
    // user zooms (the picture drawn, then painted on the window).
    const QSize size(1920, 1000);
    QImage picture(size, QImage::Format_RGB32);
    const HistoryStyle style;
    const DaySeries series(record);
    const TimeSpan minute{12 * 3600, 12 * 3600 + 60};
    HistoryChart &chart = *window.chart();
    std::vector<double> whole, short_, wholeShown, shortShown;
    for (int run = 0; run < 41; ++run) {
        for (const TimeSpan span : {TimeSpan::wholeDay(), minute}) {
            QElapsedTimer t;
            t.start();
            HistoryView view;
            view.span = span;
            view.volts = series.range;
            drawHistory(picture, series, view, style);
            (span == minute ? short_ : whole).push_back(t.nsecsElapsed() / 1e6);
            chart.setSpan(span);
            t.restart();
            chart.repaint();
            (span == minute ? shortShown : wholeShown).push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double w = median(whole), m = median(short_);
    const double ws = median(wholeShown), ms = median(shortShown);
    std::printf("redraw, picture alone at %d px: whole day %.2f ms, one minute %.2f ms, ratio "
                "%.2f\n",
                size.width(), w, m, w / m);
    std::printf("redraw of the window's chart (%d px): whole day %.2f ms, one minute %.2f ms, "
                "ratio %.2f (aim: at most 2)\n",
                chart.width(), ws, ms, ws / ms);
    return 0;
}
