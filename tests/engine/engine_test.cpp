// The engine on its own, without a window: when its timers start, and that
// each tick ends with one word that the live values changed.

#include "core/acquisition_controls.h"
#include "core/app_error.h"
#include "core/input_switches.h"
#include "core/live_values.h"
#include "core/shared_settings.h"
#include "core/voltage.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/platform_services.h"
#include "supervision/supervision_rules.h"
#include "support/fake_serial_service.h"
#include "support/recording_error_report.h"
#include "support/recording_tone.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The readout column's boxes as texts, every input on.
class Controls final : public AcquisitionControls, public InputSwitches
{
public:
    QString fullScaleText() const override { return QStringLiteral("10"); }
    QString stepPixelsText() const override { return QStringLiteral("1"); }
    QString pollIntervalText() const override { return QStringLiteral("50"); }
    QString gridLinesText() const override { return QStringLiteral("10"); }
    QSize chartPanelSize() const override { return {}; }
    bool recordingOn() const override { return false; }
    void setRecordingOn(bool) override {}
    bool inputOn(int) const override { return true; }
};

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
    AlarmChannel alarm(int, const QString &voltage) const override
    {
        return {voltage, QStringLiteral("1"), QStringLiteral("9"), false, AlarmToneStartHz};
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

    Rig()
    {
        QDir::setCurrent(dir.path());
        platform.clock = std::make_unique<ManualClock>();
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
        QCOMPARE(live.voltageTexts[2], formatVoltage(codeToVolts(512, 0, 10)));
        QCOMPARE(live.volts(2), std::optional<double>(5.0));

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

    void linkStatusIsALiveValue()
    {
        Rig r;
        r.engine->toggleEmulation();
        QCOMPARE(r.engine->live().linkStatus, QString("Эмуляция"));
    }
};

ORTAVIX_TEST(EngineTest)
#include "engine_test.moc"
