// The engine on its own, without a window: when its timers start, and that
// each tick ends with one word that the live values changed.

#include "core/acquisition_controls.h"
#include "core/app_error.h"
#include "core/input_switches.h"
#include "core/live_values.h"
#include "core/shared_settings.h"
#include "core/voltage.h"
#include "device/polling_link.h"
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
    bool inputOn(int k) const override { return k != offInput; }
    int offInput = 0; // an input switched off in the inputs window, 0 for none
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

    void linkStatusIsALiveValue()
    {
        Rig r;
        r.engine->toggleEmulation();
        QCOMPARE(r.engine->live().linkStatus, QString("Эмуляция"));
    }
};

ORTAVIX_TEST(EngineTest)
#include "engine_test.moc"
