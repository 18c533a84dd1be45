// Reading a full day's detail file back (86,400 data lines, about 6.8 MB)
// against reading the same file whole and splitting it into lines, in one run:
// the reader's share of opening a day in the history. Each is timed several
// times, alternately, and the medians compared.

#include "daylog/cp1251_lines.h"
#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(detailFileName(Day));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(fullDay()) < 0)
            return 1;
    }
    std::vector<double> bare, reader;
    qsizetype lines = 0, points = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        lines = splitTextLines(decodeCp1251(f.readAll())).size();
        bare.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        DayRecord record;
        QString error;
        if (!loadDayFile(path, record, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        points = qsizetype(record.points.size());
        reader.push_back(t.nsecsElapsed() / 1e6);
    }
    const double b = median(bare), r = median(reader);
    std::printf("full day (%lld lines, %lld points): read and split %.1f ms, day-file reader "
                "%.1f ms, ratio %.2f (aim for opening a day with its first frame: at most 5)\n",
                (long long)lines, (long long)points, b, r, r / b);
    return 0;
}
