// A day's detail file with any bytes in it, as the log finds it: read, its
// header put right, a line added, written back, read again.
#include "fuzz_support.h"

#include "core/live_values.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_text.h"
#include "daylog/fake_log_controls.h"
#include "platform/file_replacer.h"
#include "support/manual_clock.h"
#include "support/recording_error_report.h"

namespace {

const QDate Day(2026, 12, 15);

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QStringList linesOf(const QByteArray &bytes)
{
    return splitTextLines(decodeCp1251(bytes));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::InWorkingDirectory here;
    const QString path = detailFileName(Day);
    const QByteArray bytes = fuzz::bytesOf(data, size);
    FUZZ_CHECK(fuzz::writeFile(path, bytes));
    const QStringList old = linesOf(bytes);

    LiveValues live;
    const double volts[] = {1, 2.5, 0, 9.999, 10};
    for (int k = 1; k <= ChannelCount; ++k)
        live.volts[k] = volts[k - 1];
    FakeLogControls controls;
    controls.recording = true;
    ManualClock clock(QDateTime(Day, QTime(10, 20, 30)));
    RecordingErrorReport errors;
    DiskFileReplacer files;
    DetailLog log(live, controls, clock, errors, files);

    log.logReadings();
    log.flush();
    FUZZ_CHECK(errors.texts.isEmpty());
    const QStringList header = detailHeaderLines(Day);
    QStringList expected = header.mid(0, DetailHeaderSize);
    expected << QString(); // the new line, compared apart
    expected +=
        old.size() >= DetailHeaderSize ? old.mid(DetailHeaderSize) : header.mid(DetailHeaderSize);
    QStringList written = linesOf(fileBytes(path));
    FUZZ_CHECK(written.size() == expected.size());
    FUZZ_CHECK(written.at(DetailHeaderSize).startsWith(QStringLiteral("10:20:30 | ")));
    written[DetailHeaderSize].clear();
    FUZZ_CHECK(written == expected);

    // The next second goes on from what the file now holds, put into the
    // writer's kept bytes; a separator closes the run and hands the file
    // to the writer.
    clock.advanceMs(1000);
    log.logReadings();
    log.writeSeparator(true);
    log.waitForWriter();
    FUZZ_CHECK(errors.texts.isEmpty());
    const QStringList after = linesOf(fileBytes(path));
    FUZZ_CHECK(after.size() == expected.size() + 2);
    FUZZ_CHECK(after.at(DetailHeaderSize) == detailSeparatorLine());
    FUZZ_CHECK(after.mid(DetailHeaderSize + 3) == expected.mid(DetailHeaderSize + 1));
    return 0;
}
