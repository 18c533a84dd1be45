// The engine on its own, without a window: when its timers start, and that
// each tick ends with one word that the live values changed.

#include "core/acquisition_controls.h"
#include "core/app_error.h"
#include "core/input_switches.h"
#include "core/live_values.h"
#include "core/shared_settings.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "platform/file_replacer.h"
#include "platform/platform_services.h"
#include "supervision/supervision_rules.h"
#include "support/fake_serial_service.h"
#include "support/manual_clock.h"
#include "support/recording_error_report.h"
#include "support/recording_tone.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The readout column's numbers, every input on but one that may be off.
class Controls final : public AcquisitionControls, public InputSwitches
{
public:
    const ReadoutNumbers &readout() const override { return numbers; }
    QSize chartPanelSize() const override { return {}; }
    bool recordingOn() const override { return recording; }
    void setRecordingOn(bool) override {}
    bool inputOn(int k) const override { return k != offInput; }
    int offInput = 0; // an input switched off in the inputs window, 0 for none
    bool recording = false;
    ReadoutNumbers numbers{.stepPixels = 1, .pollInterval = 50, .gridLines = 10, .fullScale = 10};
};

// A disk that holds every whole-file write until the test lets it go: what
// waits for a write waits until then.
class HeldDisk final : public FileReplacer
{
public:
    bool replace(const QString &path, const QList<QByteArrayView> &pieces, QString &error) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_asked << QFileInfo(path).fileName();
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        return m_disk.replace(path, pieces, error);
    }
    // Waits (at most 10 s) until n writes were asked for.
    bool waitForWrites(int n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_asked.size() >= n; });
    }
    // Waits until let go; false when the time ran out first.
    bool waitForLetGo(std::chrono::seconds most)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, most, [this] { return m_open; });
    }
    void letGo()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    QStringList asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    DiskFileReplacer m_disk;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_asked;
    bool m_open = false;
};

// The times of a day file's data lines, newest first; "~" for a separator.
QStringList dayFileTimes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file)")};
    QStringList times;
    for (const QString &line : splitTextLines(decodeCp1251(file.readAll())).mid(DetailHeaderSize))
        times << (line.startsWith(QLatin1Char('~')) ? QStringLiteral("~") : line.left(8));
    return times;
}

// Output rules that switch output 1 on, or raise as a bad voltage text does.
class Outputs final : public OutputRules
{
public:
    explicit Outputs(LiveValues &live) : m_live(live) {}
    void evaluateOutputs() override
    {
        if (fail)
            throw AppError(QStringLiteral("'x' is not a valid floating point value"));
        m_live.outputOn[1] = 1;
    }
    bool fail = false;

private:
    LiveValues &m_live;
};

// MIN 1 and MAX 9 on every channel, silent.
class Alarms final : public AlarmLimits
{
public:
    AlarmChannel alarm(int, double voltage) const override
    {
        return {voltage, 1, 9, false, AlarmToneStartHz};
    }
};

struct Rig {
    QTemporaryDir dir; // the day files go to the working directory
    QString oldDir = QDir::currentPath();
    SharedSettings settings;
    PlatformServices platform;
    Controls controls;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Outputs> outputs;
    Alarms alarms;

    explicit Rig(const QDateTime &start = {}, std::unique_ptr<FileReplacer> files = nullptr)
    {
        QDir::setCurrent(dir.path());
        platform.clock = std::make_unique<ManualClock>(start);
        platform.files = std::move(files);
        platform.tone = std::make_unique<RecordingTone>();
        platform.errors = std::make_unique<RecordingErrorReport>();
        platform.serial = std::make_unique<FakeSerialService>();
        engine = std::make_unique<Engine>(settings, platform, controls, nullptr);
        outputs = std::make_unique<Outputs>(engine->live());
    }
    ~Rig()
    {
        engine.reset();
        QDir::setCurrent(oldDir);
    }
    void start()
    {
        engine->start({.inputs = &controls, .outputs = outputs.get(), .alarms = &alarms});
    }
};

} // namespace

class EngineTest : public QObject
{
    Q_OBJECT
private slots:
    void noTimerRunsBeforeStart()
    {
        Rig r;
        QVERIFY(!r.engine->supervisionTimer()->isActive());
        QVERIFY(!r.engine->running());
        r.start();
        QVERIFY(r.engine->supervisionTimer()->isActive());
    }

    void eachTickSaysOnceThatTheValuesChanged()
    {
        Rig r;
        r.start();
        LiveValues &live = r.engine->live();
        QSignalSpy changed(&live, &LiveValues::changed);
        live.codes[2] = 512;
        r.engine->acquisitionTick();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(live.volts[2].value(), std::optional<double>(5.0)); // 512 of 1024 at 10 V

        r.engine->supervisionTick();
        QCOMPARE(changed.count(), 2);
        QVERIFY(live.outputSwitchedOn(1));
        QCOMPARE(live.extremes[1], Extreme::BelowMin); // 0 V under MIN 1
        QCOMPARE(live.extremes[2], Extreme::Normal);
    }

    // The steps before the one that raised have written: the word comes all
    // the same, and the error goes on to the caller.
    void aTickEndedByAnErrorSaysSoToo()
    {
        Rig r;
        r.start();
        LiveValues &live = r.engine->live();
        QSignalSpy changed(&live, &LiveValues::changed);
        r.outputs->fail = true;
        QVERIFY_THROWS_EXCEPTION(AppError, r.engine->supervisionTick());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(live.extremes[1], Extreme::NotChecked); // the alarms did not run
    }

    // The service's hold: the readings are live once every input switched on
    // has been read since polling started, and while the box answers in time.
    void readingsLiveOnlyFromEveryInputRead_data()
    {
        QTest::addColumn<bool>("emulate");
        QTest::addColumn<int>("offInput");
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<bool>("live");
        // clang-format off
        QTest::newRow("nothing read yet") << false << 0 << 0 << false << false;
        QTest::newRow("four of five read") << false << 0 << 4 << false << false;
        QTest::newRow("all five read") << false << 0 << 5 << false << true;
        QTest::newRow("the fifth switched off, never waited for") << false << 5 << 4 << false << true;
        QTest::newRow("all read, then a reply overdue") << false << 0 << 5 << true << false;
        QTest::newRow("emulating") << true << 0 << 0 << false << true;
        // clang-format on
    }
    void readingsLiveOnlyFromEveryInputRead()
    {
        QFETCH(bool, emulate);
        QFETCH(int, offInput);
        QFETCH(int, answered);
        QFETCH(bool, overdue);
        QFETCH(bool, live);
        Rig r;
        r.controls.offInput = offInput;
        r.start();
        r.engine->setHoldWhileNotLive(true);
        auto &port = static_cast<FakeSerialService &>(*r.platform.serial);
        port.open("COM2", 9600);
        PollingLink &link = r.engine->link();
        link.setTiming(LinkTiming{}.scaled(0.02));
        if (emulate) {
            r.engine->toggleEmulation();
        } else {
            link.startPolling();
            for (int k = 1; k <= answered; ++k)
                port.receive(QByteArray(2, '\1'));
        }
        if (overdue)
            QTRY_COMPARE(r.engine->live().linkStatus, QString(PollingLink::NoReply));
        r.engine->acquisitionTick();
        QCOMPARE(r.engine->readingsLive(), live);

        QSignalSpy holding(r.engine.get(), &Engine::holdingChanged);
        r.engine->supervisionTick();
        r.engine->supervisionTick();
        QCOMPARE(r.engine->holding(), !live);
        QCOMPARE(holding.count(), live ? 0 : 1);              // said once
        QCOMPARE(r.engine->live().outputSwitchedOn(1), live); // the rules ran
    }

    // Midnight on a disk that takes its time: the day change, the stop
    // (emulation off) and every tick hand the files to the writer and go on
    // while it is held up on its first write, and each second ends up in its
    // own day's file once the engine is gone (its destructor waits).
    void midnightOnASlowDiskHoldsNoTick()
    {
        const QDate day(2026, 12, 31);
        auto diskOwned = std::make_unique<HeldDisk>();
        HeldDisk &disk = *diskOwned;
        Rig r(QDateTime(day, QTime(23, 59, 58, 100)), std::move(diskOwned));
        auto &clock = static_cast<ManualClock &>(*r.platform.clock);
        r.controls.recording = true;
        r.start();
        r.engine->toggleEmulation(); // running, made-up readings
        // Should a step wait for the disk, the disk lets go after 10 s and
        // the check below fails instead of the test hanging.
        std::atomic<bool> rescued = false;
        std::thread rescue([&] {
            if (!disk.waitForLetGo(std::chrono::seconds(10))) {
                rescued = true;
                disk.letGo();
            }
        });
        bool heldFromTheStart = false;
        QStringList ticks; // done
        for (const QString t :
             {"23:59:58.1", "23:59:58.6", "23:59:59.1", "23:59:59.6", "+00:00:00.1", "+00:00:00.6",
              "+00:00:01.1", "+00:00:01.6", "+00:00:02.1"}) {
            const bool next = t.startsWith('+');
            clock.set(QDateTime(next ? day.addDays(1) : day,
                                QTime::fromString(t.mid(next ? 1 : 0), "HH:mm:ss.z")));
            r.engine->acquisitionTick();
            r.engine->supervisionTick();
            if (ticks.isEmpty()) // the first line's rewrite is under way
                heldFromTheStart = disk.waitForWrites(1);
            ticks << t;
        }
        clock.set(QDateTime(day.addDays(1), QTime(0, 0, 2, 300)));
        r.engine->toggleEmulation(); // off: the run's separator, written at once
        // Every step came back while the first write was held.
        const QStringList askedWhileHeld = disk.asked();
        const bool waited = rescued;
        disk.letGo();
        rescue.join();
        QVERIFY(!waited);
        QVERIFY(heldFromTheStart);
        QCOMPARE(askedWhileHeld, QStringList{detailFileName(day)});

        auto &errors = static_cast<RecordingErrorReport &>(*r.platform.errors);
        r.engine.reset();
        QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join('\n')));
        QCOMPARE(dayFileTimes(r.dir.filePath(detailFileName(day))),
                 QStringList({"23:59:59", "23:59:58", "~"}));
        QCOMPARE(dayFileTimes(r.dir.filePath(detailFileName(day.addDays(1)))),
                 QStringList({"~", "00:00:02", "00:00:01", "00:00:00", "~"}));
        QCOMPARE(QDir(r.dir.path()).entryList({"*.journal"}), QStringList()); // both gone
    }

    // The voltage worked out from the code is the number its box shows (15
    // significant digits), the one every reader takes.
    void voltagesFromCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offsetStep");
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<double>("volts");
        QTest::newRow("half scale") << 512 << 0 << 10 << 5.0;
        QTest::newRow("one code above") << 513 << 0 << 10 << 5.009765625;
        QTest::newRow("offset of 3 steps") << 100 << 3 << 10 << 1.1265625;
        QTest::newRow("offset alone") << 0 << 20 << 10 << 1.0;
        QTest::newRow("negative offset, 12 V") << 1000 << -7 << 12 << 11.29875;
    }
    void voltagesFromCodes()
    {
        QFETCH(int, code);
        QFETCH(int, offsetStep);
        QFETCH(int, fullScale);
        QFETCH(double, volts);
        Rig r;
        r.start();
        r.settings.OffsetStep[2] = offsetStep;
        r.controls.numbers.fullScale = fullScale;
        r.engine->live().codes[2] = code;
        r.engine->acquisitionTick();
        const std::optional<double> got = r.engine->live().volts[2].value();
        QVERIFY(got);
        QVERIFY2(*got == volts, qPrintable(QString::number(*got, 'g', 17)));
        QCOMPARE(r.engine->live().snapshot.inputs[2].volts, got);
    }

    // The emulation is a code source: its codes go through the same
    // arithmetic, and an input switched off reads its offset alone.
    void emulatedTickWorksOutVoltagesAsTheLinkDoes()
    {
        Rig r;
        r.controls.offInput = 3;
        r.start();
        r.settings.OffsetStep[3] = 20;
        r.engine->toggleEmulation();
        r.engine->acquisitionTick(); // phase 0.5
        const LiveValues &live = r.engine->live();
        QCOMPARE(live.codes[1], 516);
        QVERIFY(live.volts[1].value() == 5.0390625); // 516 of 1024 at 10 V
        QCOMPARE(live.codes[3], 0);
        QVERIFY(live.volts[3].value() == 1.0); // 20 steps of 0.05 V
        QVERIFY(live.voltagesFresh());
        QVERIFY(r.engine->readingsLive());
    }

    // A full scale typed that is not a number: the link's voltages take 10 V,
    // the emulation's raise the conversion error and leave the voltages.
    void fullScaleThatIsNotANumber()
    {
        Rig r;
        r.start();
        r.controls.numbers.fullScale = TypedNumber<int>::read(QStringLiteral("12,5"));
        LiveValues &live = r.engine->live();
        live.codes[1] = 512;
        r.engine->acquisitionTick();
        QVERIFY(live.volts[1].value() == 5.0);
        r.engine->toggleEmulation();
        try {
            r.engine->acquisitionTick();
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), QString("'12,5' is not a valid integer value"));
        }
        QCOMPARE(live.codes[1], 516);          // the emulation's step was made
        QVERIFY(live.volts[1].value() == 5.0); // the voltage of the code before
        QCOMPARE(live.snapshot.inputs[1].volts, std::optional<double>(5.0));
    }

    // What publishers read: one value per tick, with the readings of the
    // reading source, the outputs, whether live and the counters.
    void eachTickEndsWithItsSnapshot()
    {
        Rig r;
        auto &clock = static_cast<ManualClock &>(*r.platform.clock);
        clock.set(QDateTime(QDate(2026, 12, 18), QTime(10, 0, 1)));
        r.engine->start({.inputs = &r.controls,
                         .outputs = r.outputs.get(),
                         .alarms = &r.alarms,
                         .readingSource = {
                             .value = [](int k) -> std::optional<double> {
                                 if (k == 4)
                                     return std::nullopt;
                                 return 10.0 * k;
                             },
                             .unit = [](int k) { return k == 2 ? QString("°C") : QString("В"); },
                             .alarmOn = [](int k) { return k == 5; },
                         }});
        LiveValues &live = r.engine->live();
        live.codes[5] = 1000; // above MAX 9 at 10 V
        r.engine->acquisitionTick();
        r.engine->supervisionTick();
        const LiveSnapshot &s = live.snapshot;
        QCOMPARE(s.time, clock.now());
        QCOMPARE(s.inputs[2].value, std::optional<double>(20.0));
        QCOMPARE(s.inputs[2].unit, QString("°C"));
        QCOMPARE(s.inputs[4].value, std::nullopt);
        QCOMPARE(s.inputs[5].alarm, Extreme::AboveMax);
        QVERIFY(s.inputs[5].alarmOn);
        QVERIFY(!s.inputs[1].alarmOn);
        QVERIFY(s.inputs[5].volts == 9.765625);
        QCOMPARE(s.outputsOn[1], true);
        QCOMPARE(s.outputsOn[2], false);
        QVERIFY(!s.readingsLive); // nothing was read from a box
        QCOMPARE(s.replies, 0u);

        // A typed voltage that is not a number has none.
        live.volts[3] = TypedNumber<double>::read(QStringLiteral("abc"));
        r.engine->supervisionTick();
        QCOMPARE(live.snapshot.inputs[3].volts, std::nullopt);
    }

    void linkStatusIsALiveValue()
    {
        Rig r;
        r.engine->toggleEmulation();
        QCOMPARE(r.engine->live().linkStatus, QString("Эмуляция"));
    }
};

ORTAVIX_TEST(EngineTest)
#include "engine_test.moc"
