/*
 * Checks tones by the clock and by their samples. The clock shows that beep() holds its caller for
 * at least the asked duration, even when the frequency cannot be played. For the samples, ALSA's
 * file device captures the sound in a temporary directory; the tone is destroyed before the file
 * is read back, and pitch is then measured by counting sign changes. The text makeSystemTone()
 * gives for its chosen device is compared as well.
 */
#include "platform/alsa_tone.h"
#include "platform/silent_tone.h"
#include "platform/tone.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>

namespace {
// ALSA's own "file" device: raw samples into a file, then on to "null".
QString fileDevice(const QString &path)
{
    return QStringLiteral("file:FILE=\"%1\",FORMAT=raw").arg(path);
}

QVector<qint16> readSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Integer division drops an odd byte at the end, and the copy below takes its length from the
    // samples, so it stays within the bytes read.
    QVector<qint16> samples(bytes.size() / qsizetype(sizeof(qint16)));
    if (!samples.isEmpty()) // an empty vector's data may be null
        std::memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * sizeof(qint16));
    return samples;
}

// Below half the sample rate a sine crosses zero at most once between two
// samples, so the sign changes count its half periods.
int signChanges(const QVector<qint16> &samples, qsizetype from, qsizetype to)
{
    int changes = 0;
    int last = 0;
    for (qsizetype i = from; i < to; ++i) {
        // Zero samples leave last alone, so 5, 0, -5 counts one change and 5, 0, 5 none.
        const int sign = (samples[i] > 0) - (samples[i] < 0);
        if (sign != 0 && last != 0 && sign != last)
            ++changes;
        if (sign != 0)
            last = sign;
    }
    return changes;
}

qsizetype framesFor(int durationMs)
{
    // The cast comes first so that the multiplication runs in qsizetype, not int; a part of a
    // frame is cut off.
    return qsizetype(AlsaTone::kSampleRate) * durationMs / 1000;
}

void verifySine(const QVector<qint16> &samples, qsizetype from, int frequencyHz, int durationMs)
{
    const qsizetype to = from + framesFor(durationMs);
    // Must come before the reads below, which do no range check of their own. A failure returns
    // from this helper only; the calling test runs on, already marked failed.
    QVERIFY(to <= samples.size());
    // 440 Hz for 50 ms gives 2 * 440 * 50 / 1000 = 44 half periods with 43 crossings between them;
    // 2999 Hz gives 299.9, cut to 299. Hence the tolerance of one below.
    const int halfPeriods = 2 * frequencyHz * durationMs / 1000;
    const int changes = signChanges(samples, from, to);
    QVERIFY2(
        qAbs(changes - halfPeriods) <= 1,
        qPrintable(QStringLiteral("%1 sign changes, %2 expected").arg(changes).arg(halfPeriods)));
    const auto [low, high] = std::minmax_element(samples.begin() + from, samples.begin() + to);
    QVERIFY2(*high > 8000 && *low < -8000, "tone too quiet to hear");
}
} // namespace

class ToneTest : public QObject
{
    Q_OBJECT
private slots:
    void lastsItsDuration_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("frequencyHz");
        QTest::addColumn<int>("durationMs");
        // clang-format off
        QTest::newRow("alsa null, audible") << "null" << 440 << 200;
        QTest::newRow("alsa null, short") << "null" << 1000 << 10;
        QTest::newRow("alsa null, zero Hz") << "null" << 0 << 100;
        QTest::newRow("alsa null, negative Hz") << "null" << -5 << 50;
        QTest::newRow("alsa null, above half the rate") << "null" << 30000 << 100;
        QTest::newRow("silent") << "silent" << 1000 << 100;
        QTest::newRow("silent, zero Hz") << "silent" << 0 << 50;
        // May play on a PC speaker instead of the ALSA "null" device, where one can be written to.
        QTest::newRow("system tone") << "system" << 2000 << 100;
        // clang-format on
    }
    void lastsItsDuration()
    {
        QFETCH(QString, kind);
        QFETCH(int, frequencyHz);
        QFETCH(int, durationMs);
        std::unique_ptr<Tone> tone;
        // A kind other than the two named here is itself the ALSA device name, so "null" goes
        // straight to AlsaTone::open().
        if (kind == "silent")
            tone = std::make_unique<SilentTone>();
        else if (kind == "system")
            tone = makeSystemTone(QStringLiteral("null"));
        else
            tone = AlsaTone::open(kind);
        QVERIFY(tone);
        QElapsedTimer timer;
        timer.start();
        tone->beep(frequencyHz, durationMs);
        // Only a lower bound, since a busy machine may return late.
        QVERIFY2(timer.elapsed() >= durationMs, qPrintable(QString::number(timer.elapsed())));
    }

    void writesSineOfFrequencyAndLength_data()
    {
        QTest::addColumn<int>("frequencyHz");
        QTest::addColumn<int>("durationMs");
        // clang-format off
        QTest::newRow("100 Hz, 100 ms") << 100 << 100;
        QTest::newRow("440 Hz, 50 ms") << 440 << 50;
        QTest::newRow("1600 Hz, 10 ms") << 1600 << 10;
        QTest::newRow("2999 Hz, 50 ms") << 2999 << 50;
        QTest::newRow("12345 Hz, 20 ms") << 12345 << 20;
        QTest::newRow("23000 Hz, 10 ms") << 23000 << 10;
        // clang-format on
    }
    void writesSineOfFrequencyAndLength()
    {
        QFETCH(int, frequencyHz);
        QFETCH(int, durationMs);
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.raw");
        {
            auto tone = AlsaTone::open(fileDevice(path));
            QVERIFY(tone);
            tone->beep(frequencyHz, durationMs);
        }
        const QVector<qint16> samples = readSamples(path);
        // Exact, unlike the pitch: no padding may follow the tone.
        QCOMPARE(samples.size(), framesFor(durationMs));
        verifySine(samples, 0, frequencyHz, durationMs);
    }

    void writesNoSoundForUnplayableCalls_data()
    {
        QTest::addColumn<int>("frequencyHz");
        QTest::addColumn<int>("durationMs");
        // clang-format off
        QTest::newRow("zero Hz") << 0 << 50;
        QTest::newRow("negative Hz") << -440 << 50;
        // The limit itself counts as unplayable: with two samples a period, a sine can be sampled
        // at its zeros alone.
        QTest::newRow("half the sample rate") << AlsaTone::kSampleRate / 2 << 50;
        QTest::newRow("above half the sample rate") << 40000 << 50;
        QTest::newRow("zero length") << 440 << 0;
        QTest::newRow("negative length") << 440 << -100;
        // clang-format on
    }
    void writesNoSoundForUnplayableCalls()
    {
        QFETCH(int, frequencyHz);
        QFETCH(int, durationMs);
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.raw");
        {
            auto tone = AlsaTone::open(fileDevice(path));
            QVERIFY(tone);
            QElapsedTimer timer;
            timer.start();
            tone->beep(frequencyHz, durationMs);
            QVERIFY(timer.elapsed() >= durationMs);
        }
        const QVector<qint16> samples = readSamples(path);
        // Holds for an empty file as well as for zeros, so beep() may write silence or nothing.
        QVERIFY(std::all_of(samples.begin(), samples.end(), [](qint16 s) { return s == 0; }));
    }

    // One opened device plays call after call, a silent call in between.
    // What the service says at start: the device the tone found, or none.
    void saysWhichDeviceItChose()
    {
        QTemporaryDir dir;
        const QString alsa = fileDevice(dir.filePath("samples.raw"));
        QString chosen;
        const std::unique_ptr<Tone> found = makeSystemTone(alsa, &chosen);
        // A writable PC speaker is chosen ahead of ALSA, and the second call would find it too, so
        // neither text expected below could appear.
        if (chosen.startsWith(QStringLiteral("звук тревог: PC speaker, /dev/input/event")))
            QSKIP("this machine has a PC speaker we may write to");
        QCOMPARE(chosen, QStringLiteral("звук тревог: ALSA, устройство ") + alsa);
        // This call overwrites chosen, so the first result has to be compared before it.
        const std::unique_ptr<Tone> none =
            makeSystemTone(QStringLiteral("no_such_card_anywhere"), &chosen);
        QCOMPARE(chosen, QStringLiteral("звука тревог нет: нет ни PC speaker, открытого на запись "
                                        "(/dev/input/event*, группа input), ни устройства ALSA "
                                        "no_such_card_anywhere (группа audio)"));
    }

    void playsSuccessiveCallsOnOneDevice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("tone.raw");
        {
            auto tone = AlsaTone::open(fileDevice(path));
            QVERIFY(tone);
            tone->beep(440, 50);
            // Adds no frames: the size expected below counts 50 + 30 + 20 ms, and the 1000 Hz tone
            // starts at framesFor(50).
            tone->beep(0, 20);
            tone->beep(1000, 30);
            tone->beep(2000, 20);
        }
        const QVector<qint16> samples = readSamples(path);
        QCOMPARE(samples.size(), framesFor(50) + framesFor(30) + framesFor(20));
        // Each tone is measured from its own offset, so one cut short or shifted shows up; 44, 60
        // and 80 half periods are expected.
        verifySine(samples, 0, 440, 50);
        verifySine(samples, framesFor(50), 1000, 30);
        verifySine(samples, framesFor(50) + framesFor(30), 2000, 20);
    }
};

ORTAVIX_TEST(ToneTest)
#include "tone_test.moc"
