// Reading a day's detail file back: points in time order, run boundaries,
// skipped lines, the date, and files that are damaged or foreign.

#include "daylog/cp1251_lines.h"
#include "daylog/day_csv.h"
#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"
#include "support/special_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Most tests share this day. DayName carries the same date as the header made by file(), so header
// and name agree unless a test sets them apart on purpose.
const QDate Day(2026, 12, 15);
const QString DayName = detailFileName(Day);

// Builds a data line through the log's own detailDataLine, with one field for each character of
// outputs. Nothing is checked here, so tests can pass an "x" among the volts or a "2" among the
// outputs to get a line of the right shape with a bad field.
QString data(const QString &time, const QStringList &volts, const QString &outputs = "000000")
{
    QStringList fields{time};
    fields << volts;
    for (QChar bit : outputs)
        fields << QString(bit);
    return detailDataLine(fields);
}

const QStringList Volts{"1.0000", "2.0000", "3.0000", "4.0000", "5.0000"};

// A file as the log writes it: the header, then the lines newest first.
QByteArray file(const QStringList &linesNewestFirst, const QByteArray &end = "\r\n")
{
    // Cut to the header proper, so that the caller alone decides which separators and data lines
    // follow it.
    QStringList lines = detailHeaderLines(Day).mid(0, DetailHeaderSize);
    lines << linesNewestFirst;
    QByteArray bytes;
    // The line end is added after each line, the last one included; tests that need a file without
    // a final line end join the lines themselves.
    for (const QString &line : lines)
        bytes += encodeCp1251(line) + end;
    return bytes;
}

// Each point as "time v1 v2 v3 v4 v5 outputs".
QStringList summary(const DayRecord &record)
{
    QStringList out;
    for (const DayPoint &p : record.points) {
        QString line = p.time.toString("hh:mm:ss");
        // QString::number writes up to six significant digits by default. That is just enough for
        // 1234.56, the longest value compared this way; a longer one would be rounded in the
        // summary.
        for (double v : p.volts)
            line += ' ' + QString::number(v);
        line += ' ';
        for (bool on : p.outputs)
            line += on ? '1' : '0';
        out << line;
    }
    return out;
}

// A file that counts what is read from it, and the largest single read.
class CountingFile : public QFile
{
public:
    using QFile::QFile;
    qint64 bytesRead = 0;
    qint64 largestRead = 0;

protected:
    // QIODevice::read ends up in this virtual, so overriding it sees the reads without the reader
    // knowing. The data itself is passed through unchanged.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QFile::readData(data, maxSize);
        // QFile gives -1 on an error and 0 at the end; adding a -1 would make the total too small.
        if (n > 0) {
            bytesRead += n;
            largestRead = std::max(largestRead, n);
        }
        return n;
    }
};

} // namespace

using Boundaries = QList<qsizetype>;

// The tests enter at three levels: readDayFile on bytes in memory for parsing, loadDayFile for
// whatever lies at a path, and readDayFile on an open device for how much is read. Points come
// back oldest first, although the file has its newest line on top.
class DayFileReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<Boundaries>("runStarts");
        QTest::addColumn<int>("skipped");
        const QString sep = detailSeparatorLine();
        // Newest first, as in the file; twoRead below has the same two points in time order.
        const QStringList two{data("10:00:01", Volts, "100001"), data("10:00:00", Volts)};
        const QStringList twoRead{"10:00:00 1 2 3 4 5 000000", "10:00:01 1 2 3 4 5 100001"};
        // clang-format off
        QTest::newRow("fresh header only")
            << file({sep}) << QStringList() << Boundaries() << 0;
        // From the bottom up: a separator, points 0 and 1, a separator, points 2 and 3, two
        // separators, point 4. Hence {2, 4}: the separator before the first point marks nothing,
        // and two in a row mark one boundary.
        QTest::newRow("several runs")
            << file({data("10:00:05", Volts), sep, sep, data("10:00:03", Volts), data("10:00:02", Volts), sep,
                     data("10:00:01", Volts), data("10:00:00", Volts), sep})
            << QStringList{"10:00:00 1 2 3 4 5 000000", "10:00:01 1 2 3 4 5 000000",
                           "10:00:02 1 2 3 4 5 000000", "10:00:03 1 2 3 4 5 000000",
                           "10:00:05 1 2 3 4 5 000000"}
            << Boundaries{2, 4} << 0;
        QTest::newRow("value wider than its column")
            << file({data("23:59:59", {"1234.56", "2.0000", "3.0000", "4.0000", "5.0000"})})
            << QStringList{"23:59:59 1234.56 2 3 4 5 000000"} << Boundaries() << 0;
        QTest::newRow("negative value")
            << file({data("00:00:00", {"-0.2500", "2.0000", "3.0000", "4.0000", "-12.500"})})
            << QStringList{"00:00:00 -0.25 2 3 4 -12.5 000000"} << Boundaries() << 0;
        // Five lines are skipped: a cut time, a line of prose, a value that is no number, an
        // output that is neither 0 nor 1, and an hour of 25. The good line between them is still
        // read.
        QTest::newRow("damaged line and a line of another file")
            << file({two.at(0), "10:00:0 | 1.0000 | 2.0000", "Привет, это письмо", two.at(1),
                     data("10:00:00", {"1.0000", "x", "3.0000", "4.0000", "5.0000"}),
                     data("10:00:00", Volts, "000002"), data("25:00:00", Volts)})
            << twoRead << Boundaries() << 5;
        // The same two lines with each of the three line ends must give the same points, with no
        // empty line counted as skipped.
        QTest::newRow("CR LF") << file(two, "\r\n") << twoRead << Boundaries() << 0;
        QTest::newRow("LF") << file(two, "\n") << twoRead << Boundaries() << 0;
        QTest::newRow("CR") << file(two, "\r") << twoRead << Boundaries() << 0;
        // Three header lines and no final line end: a file cut this short is read as a day without
        // points, not as a fault.
        QTest::newRow("fewer than six lines")
            << encodeCp1251(detailHeaderLines(Day).mid(0, 3).join("\r\n")) << QStringList()
            << Boundaries() << 0;
        // With no bytes there is no header to give the day, so the date that reads() expects can
        // come only from DayName.
        QTest::newRow("empty") << QByteArray() << QStringList() << Boundaries() << 0;
        // Read back in time order: the clock set back by two seconds after a
        // separator; the line that shares its time with an earlier one
        // comes after it, as in the file.
        QTest::newRow("a clock set back")
            << file({data("10:00:02", {"2", "2", "2", "2", "2"}),
                     data("10:00:00", {"9", "9", "9", "9", "9"}), sep,
                     data("10:00:01", Volts), data("10:00:00", Volts)})
            << QStringList{"10:00:00 1 2 3 4 5 000000", "10:00:00 9 9 9 9 9 000000",
                           "10:00:01 1 2 3 4 5 000000", "10:00:02 2 2 2 2 2 000000"}
            << Boundaries{1} << 0;
        // Comma and point are mixed within one line, so the separator has to be settled value by
        // value and not once for the file.
        QTest::newRow("point and comma")
            << file({data("10:00:01", {"1,2500", "2.5000", "3,7500", "4.0000", "5,0000"}),
                     data("10:00:00", {"1.2500", "2,5000", "3.7500", "4,0000", "5.0000"})})
            << QStringList{"10:00:00 1.25 2.5 3.75 4 5 000000", "10:00:01 1.25 2.5 3.75 4 5 000000"}
            << Boundaries() << 0;
        // clang-format on
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, points);
        QFETCH(Boundaries, runStarts);
        QFETCH(int, skipped);
        QString error;
        const DayRecord record = readDayFile(bytes, DayName, &error);
        // Skipped lines are counted in the record and do not make an error; the row with five of
        // them passes here too.
        QCOMPARE(error, QString());
        QCOMPARE(record.date, Day);
        QCOMPARE(summary(record), points);
        // The boundaries are indexes into the sorted points. In the row with the clock set back,
        // the later run's 10:00:00 sorts in behind the earlier run's 10:00:00, so its boundary is
        // 1 although two points were logged before it. The copy gives QCOMPARE the same type on
        // both sides.
        QCOMPARE(Boundaries(record.runStarts.begin(), record.runStarts.end()), runStarts);
        QCOMPARE(record.skippedLines, skipped);
    }

    // The header's day over the name's; where both give one and they
    // differ, dateNote says so.
    void dateFromTheHeaderOrTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<bool>("fails");
        const QDate headerDay(2025, 1, 2);
        // Joined without a final line end, so the single data line is also the last piece of the
        // file and must still give a point.
        const QByteArray other =
            encodeCp1251((detailHeaderLines(headerDay) << data("10:00:00", Volts)).join("\r\n"));
        QStringList undated = detailHeaderLines(headerDay) << data("10:00:00", Volts);
        // Index 2 is the header line that holds the day. With only that line replaced the file
        // still passes as a day file, but the name has to supply the date.
        undated[2] = "a third line without a day";
        // Seven lines, more than the header takes up, so that these rows do not fail merely for
        // being short.
        const QByteArray headless = encodeCp1251(QStringList(7, "no header here").join("\n"));
        // clang-format off
        QTest::newRow("a name of another day") << "Детализация_03.04.26.txt" << other << headerDay << true << false;
        // Only the last part of the path is read for a date, so this row ends like the one above
        // it.
        QTest::newRow("a path") << "/var/log/Детализация_03.04.26.txt" << other << headerDay << true << false;
        QTest::newRow("both the same day") << detailFileName(headerDay) << other << headerDay << false << false;
        QTest::newRow("the header alone") << "copy.txt" << other << headerDay << false << false;
        // File names put the month first, so this would be day 40 of month 13. Such a name gives
        // no day at all, and with nothing to disagree with the header no note is made.
        QTest::newRow("a name that is no date") << "Детализация_13.40.26.txt" << other << headerDay << false << false;
        // 03.04.26 reads as month 3, day 4, year 2026, which is 4 March and not 3 April.
        QTest::newRow("the name alone") << "Детализация_03.04.26.txt" << encodeCp1251(undated.join("\r\n"))
                                        << QDate(2026, 3, 4) << false << false;
        QTest::newRow("neither") << "copy.txt" << headless << QDate() << false << true;
        // The name can stand in for a lost date line but not for the header: the read fails and
        // the date stays null even though the name holds a good one.
        QTest::newRow("a day's name on a file without a header")
            << "Детализация_03.04.26.txt" << headless << QDate() << false << true;
        // clang-format on
    }
    void dateFromTheHeaderOrTheName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QDate, date);
        QFETCH(bool, noted);
        QFETCH(bool, fails);
        QString error;
        const DayRecord record = readDayFile(bytes, name, &error);
        QCOMPARE(record.date, date);
        QCOMPARE(error.isEmpty(), !fails);
        // A failed read leaves no points behind; a good one has the single data line of these
        // files.
        QCOMPARE(record.points.size(), size_t(fails ? 0 : 1));
        // The note writes days as day.month.year, so the name's 03.04.26 appears in it as
        // 04.03.2026.
        if (noted)
            QCOMPARE(
                record.dateNote,
                QStringLiteral("день взят из заголовка: 02.01.2025, в имени файла 04.03.2026"));
        else
            QCOMPARE(record.dateNote, QString());
    }

    // Each value's decimals as written: the log's pattern follows the full scale.
    void keepsEachValuesDecimals()
    {
        // Separators and lengths differ within the line, so a count taken from the first value and
        // used for the rest would be caught.
        const DayRecord record =
            readDayFile(file({data("10:00:00", {"1,2500", "12.500", "123,45", "7", "1234.56"})}),
                        DayName, nullptr);
        // Checked first because points[0] on an empty vector would be undefined.
        QCOMPARE(record.points.size(), size_t(1));
        // Digits after the separator: 1,2500 has 4, 12.500 has 3, 123,45 has 2, 7 has none,
        // 1234.56 has 2. The extra parentheses keep the commas inside the braces from splitting
        // the macro's arguments.
        QCOMPARE(record.points[0].decimals, (std::array<quint8, ChannelCount>{4, 3, 2, 0, 2}));
    }

    // The rows of a range, for the part of a day on show; the header always.
    void csvOfARange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("times");
        // An end of -1 stands for the end of the day.
        QTest::newRow("all") << 0 << -1 << QStringList{"10:00:00", "10:00:01", "10:00:02"};
        // The range is half open: from 1 to 2 gives the row at index 1 and not the one at 2.
        QTest::newRow("the middle") << 1 << 2 << QStringList{"10:00:01"};
        // An end past the last point is cut to the number of points, so 2 to 99 gives one row.
        QTest::newRow("beyond the end") << 2 << 99 << QStringList{"10:00:02"};
        QTest::newRow("empty") << 2 << 2 << QStringList();
    }
    void csvOfARange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, times);
        // Written newest first, so after reading index 0 is 10:00:00; the ranges count in time
        // order.
        const DayRecord record = readDayFile(
            file({data("10:00:02", Volts), data("10:00:01", Volts), data("10:00:00", Volts)}),
            DayName, nullptr);
        QStringList expected{"time,ch1,ch2,ch3,ch4,ch5,out1,out2,out3,out4,out5,out6"};
        for (const QString &t : times)
            expected << "2026-12-15T" + t + ",1,2,3,4,5,0,0,0,0,0,0";
        // Each line ends in a line feed, the last one too; an empty range is therefore the header
        // line and its line feed.
        QCOMPARE(QString::fromUtf8(dayCsv(record, from, to)), expected.join('\n') + '\n');
    }

    // Files on disk as a user may pick them: only a day file is read, and
    // anything else is refused at once with its full path and why.
    void loadsOnlyDayFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("points"); // -1: refused
        QTest::addColumn<QString>("why");
        QTest::newRow("a day file") << "valid" << 1 << "";
        // No bytes at all is accepted with 0 points, unlike a file with a header whose data lines
        // all fail, which is refused below.
        QTest::newRow("an empty file, only just made") << "empty" << 0 << "";
        QTest::newRow("random bytes") << "random" << -1 << "не файл детализации";
        QTest::newRow("a text file") << "text" << -1 << "не файл детализации";
        QTest::newRow("a header and nothing that parses")
            << "damaged" << -1 << "не файл детализации: не разобрана ни одна строка данных";
        QTest::newRow("missing") << "missing" << -1 << "Не удалось открыть файл";
        // A FIFO among them, never waited on; a link to a day file is read.
        for (const SpecialName &name : specialNames())
            QTest::newRow(name.row) << name.kind << (name.reason.isEmpty() ? 1 : -1) << name.reason;
    }
    void loadsOnlyDayFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, points);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(DayName);
        // The QFile closes when the lambda returns, so the bytes are flushed before loadDayFile
        // opens the path.
        const auto writeTo = [](const QString &name, const QByteArray &bytes) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const auto write = [&](const QByteArray &bytes) { writeTo(path, bytes); };
        const QByteArray day = file({data("10:00:00", Volts), detailSeparatorLine()});
        if (kind == "valid") {
            write(day);
        } else if (kind == "empty") {
            write({});
        } else if (kind == "random") {
            QByteArray noise(200000, '\0');
            quint32 x = 12345;
            // A generator with a fixed start value, so the noise is the same in each run and a
            // failure can be repeated. The arithmetic wraps modulo 2^32, which unsigned types
            // define, and the top byte is taken because the low bits of such a generator repeat
            // after a short period.
            for (char &c : noise)
                c = char((x = x * 1664525u + 1013904223u) >> 24);
            write(noise);
        } else if (kind == "text") {
            write(encodeCp1251(QStringList(40, "Привет! Это письмо, а не журнал.").join("\n")));
        } else if (kind == "damaged") {
            // Each line has a good time but two values in place of five, so the header passes and
            // no data line does.
            write(file(QStringList(20, "10:00:00 | 1.0 | 2.0")));
        } else if (kind != "missing") {
            // The kinds left over come from specialNames(). The real day file is written under
            // another name beside path, and makeSpecialName then puts the special entry at path
            // itself. "missing" matches no branch, so nothing is created for it.
            const QString kept = QDir(dir.path()).filePath(QStringLiteral("kept.txt"));
            writeTo(kept, day); // what a link leads to
            QVERIFY(makeSpecialName(kind, path, kept));
        }
        DayRecord record;
        QString error;
        const bool ok = loadDayFile(path, record, &error);
        // points is -1 for a refusal, so this one comparison covers both outcomes; 0 still means
        // the file was accepted.
        QCOMPARE(ok, points >= 0);
        if (ok) {
            QCOMPARE(error, QString());
            QCOMPARE(record.date, Day);
            QCOMPARE(qsizetype(record.points.size()), qsizetype(points));
        } else {
            // The message must name the absolute path as well as the reason; either one alone is
            // not enough.
            QVERIFY2(error.contains(QFileInfo(path).absoluteFilePath()) && error.contains(why),
                     qPrintable(error));
        }
    }

    // Plain decimals with a full stop, whatever the size of the value.
    void csvWritesPlainDecimals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("a tenth of a millivolt below 0") << "-0,0001"
                                                        << "-0.0001";
        // Parsing "-0,0000" can give a floating-point negative zero, which number formatting may
        // write as -0; the CSV must have a plain 0.
        QTest::newRow("a negative zero") << "-0,0000"
                                         << "0";
        QTest::newRow("a whole number") << "5,0000"
                                        << "5";
        QTest::newRow("wider than its column") << "1234,56"
                                               << "1234.56";
        // A general format with six digits would turn this into 1.23457e+11, so the row holds the
        // writer to plain notation.
        QTest::newRow("very large") << "123456789012"
                                    << "123456789012";
    }
    void csvWritesPlainDecimals()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        const DayRecord record =
            readDayFile(file({data("10:00:00", {value, "0", "0", "0", "0"})}), DayName, nullptr);
        QCOMPARE(QString::fromUtf8(dayCsv(record)).split('\n').value(1),
                 "2026-12-15T10:00:00," + written + ",0,0,0,0,0,0,0,0,0,0");
    }

    // Read through a bounded buffer, never whole: a day file's points are
    // the only thing that grows with it, and a file that turns out foreign
    // behind a valid header is refused on its first lines, the rest unread.
    void readsInPiecesAndStopsEarly_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("points"); // -1: refused
        // One point for each second: 24 * 3600 = 86400.
        QTest::newRow("a whole day") << "day" << 86400;
        QTest::newRow("lines of another file") << "letters" << -1;
        QTest::newRow("no line ends at all") << "endless" << -1;
    }
    void readsInPiecesAndStopsEarly()
    {
        QFETCH(QString, body);
        QFETCH(int, points);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(DayName);
        {
            // The inner block closes this file before it is opened for reading, so the size taken
            // later includes everything written.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file({}));
            if (body == "day") {
                // Counts down so that 23:59:59 is on top, the order in which the log keeps its
                // lines.
                for (int s = 86399; s >= 0; --s)
                    f.write(encodeCp1251(data(QTime(0, 0).addSecs(s).toString("hh:mm:ss"),
                                              {"1,2500", "2,5000", "0,0000", "-4,0000", "9,9990"},
                                              "100001")) +
                            "\r\n");
            } else {
                // The two foreign bodies differ in their line ends: the letters come as short
                // whole lines, the x's as one line that does not end, which a reader waiting for a
                // line end would gather up whole.
                const QByteArray line = body == "letters"
                                            ? encodeCp1251(u"Привет! Это письмо, а не журнал.\r\n")
                                            : QByteArray(4096, 'x');
                // At least 8 MiB, far above the limit checked below (100 * 4096 = 409600 bytes and
                // two pieces), so reading on to the end could not pass unnoticed.
                for (qint64 n = 0; n < 8 * 1024 * 1024; n += line.size())
                    f.write(line);
            }
        }
        CountingFile counted(path);
        // Unbuffered, so that the sizes counted are those the reader asks for and not the fills of
        // QIODevice's own buffer.
        QVERIFY(counted.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        DayRecord record;
        QString error;
        const DayFileRead how = readDayFile(counted, path, {}, record, &error);
        const qint64 size = QFileInfo(path).size();
        // Holds for the good file as well as the refused ones: no single read is larger than one
        // piece.
        QVERIFY2(counted.largestRead <= DayFilePieceBytes,
                 qPrintable(QString::number(counted.largestRead)));
        if (points < 0) {
            QCOMPARE(how, DayFileRead::NotADayFile);
            // Two wordings are accepted, one giving the number of lines judged and one saying that
            // not a single line was parsed.
            QVERIFY2(error.contains(QString::number(DayFileJudgedLines)) ||
                         error.contains("ни одна"),
                     qPrintable(error));
            QVERIFY(record.points.empty());
            // The first hundred lines, or a hundred runs of 4 KiB without a
            // line end, and not the eight megabytes behind them.
            QVERIFY2(counted.bytesRead <= 100 * 4096 + 2 * DayFilePieceBytes,
                     qPrintable(QString::number(counted.bytesRead)));
        } else {
            QCOMPARE(how, DayFileRead::Read);
            QCOMPARE(qsizetype(record.points.size()), qsizetype(points));
            QCOMPARE(record.points.front().time, QTime(0, 0));
            QCOMPARE(record.points.back().time, QTime(23, 59, 59));
            // The whole file passes through once: less would mean lines left out, more a second
            // pass over it.
            QCOMPARE(counted.bytesRead, size);
            // Room for the points made at the first lines' length, not
            // doubled as they came: the file's size bounds the memory.
            QVERIFY2(record.points.capacity() <= record.points.size() * 11 / 10,
                     qPrintable(QString::number(record.points.capacity())));
        }
    }
};

ORTAVIX_TEST(DayFileReaderTest)
#include "day_file_reader_test.moc"
