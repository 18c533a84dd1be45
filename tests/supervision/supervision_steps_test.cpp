// The supervision tick with its two windows on their own, a fake main window
// and a fake port: no program around them.

#include "core/app_error.h"
#include "core/live_values.h"
#include "core/main_window_view.h"
#include "core/shared_settings.h"
#include "device/polling_link.h"
#include "platform/platform_services.h"
#include "settings/settings_record.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"
#include "supervision/supervision_tick.h"
#include "support/fake_serial_service.h"
#include "support/fixed_desktop.h"
#include "support/manual_clock.h"
#include "support/recording_error_report.h"
#include "support/recording_tone.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// What the tick reads of the main window and what it shows there, as values.
class FakeMainWindow final : public MainWindowView
{
public:
    TypedNumber<int> fullScale() const override { return 10; }
    void showExtreme(int k, Extreme extreme) override
    {
        extremes[k - 1] = extremeText(extreme);
        backgrounds[k - 1] = extremeBackground(extreme);
    }
    void showOutputState(int n, bool on) override
    {
        outputs[n - 1] = QStringLiteral("%1 %2").arg(n).arg(on ? "сраб." : "откл.");
    }
    QRect outerGeometry() const override { return {}; }
    QRect clientGeometry() const override { return {}; }

    QStringList extremes = QStringList(5);
    QList<WinColor> backgrounds = QList<WinColor>(5);
    QStringList outputs = QStringList(6);
};

struct Supervision {
    SharedSettings state;
    LiveValues live;
    PlatformServices platform;
    RecordingTone *tone;
    FakeSerialService *port;
    FakeMainWindow main;
    QTimer acquisition, emulation;
    std::unique_ptr<PollingLink> link;
    std::unique_ptr<AlarmsWindow> alarms;
    std::unique_ptr<OutputsWindow> outputs;

    Supervision()
    {
        platform.desktop = std::make_unique<FixedDesktop>(QSize(1024, 768));
        platform.clock = std::make_unique<ManualClock>();
        auto t = std::make_unique<RecordingTone>();
        tone = t.get();
        platform.tone = std::move(t);
        platform.errors = std::make_unique<RecordingErrorReport>();
        auto p = std::make_unique<FakeSerialService>();
        port = p.get();
        platform.serial = std::move(p);
        port->open("COM2", 9600);
        link = std::make_unique<PollingLink>(live, *port, acquisition, emulation, *platform.errors);
        alarms = std::make_unique<AlarmsWindow>(state, platform, main, std::nullopt);
        outputs = std::make_unique<OutputsWindow>(state, platform, main, live, *link, std::nullopt);
        live.volts.fill(1.0);
        live.voltageFresh.fill(true); // as read from the box since the port opened
    }
    void tick(const std::function<void()> &logStep)
    {
        supervisionTick(*outputs, logStep, *alarms, live, &main, *tone);
    }
};

} // namespace

class SupervisionStepsTest : public QObject
{
    Q_OBJECT
private slots:
    // Outputs first, with their letters; then the log, which sees them; then
    // the alarms.
    void stepsRunInOrder()
    {
        Supervision s;
        s.outputs->channelList(1)->setCurrentIndex(1); // output 1 follows channel 1
        s.outputs->onVoltageEdit(1)->setText("5");
        s.live.volts[1] = 7.0;
        s.alarms->alarmSoundBox(2)->setChecked(true);
        s.live.volts[2] = -1.0;
        s.tone->calls.clear();

        QByteArray wireSeenByLog;
        QStringList outputsSeenByLog, extremesSeenByLog;
        s.tick([&] {
            wireSeenByLog = s.port->written;
            outputsSeenByLog = s.main.outputs;
            extremesSeenByLog = s.main.extremes;
        });
        QCOMPARE(wireSeenByLog, QByteArray("Abcdef"));
        QCOMPARE(outputsSeenByLog,
                 QStringList({"1 сраб.", "2 откл.", "3 откл.", "4 откл.", "5 откл.", "6 откл."}));
        QCOMPARE(extremesSeenByLog, QStringList(5));
        QCOMPARE(s.main.extremes, QStringList({" nor ", " min ", " nor ", " nor ", " nor "}));
        QCOMPARE(s.tone->calls.size(), 1); // channel 2's alarm only
    }

    // An error ends the tick where it is raised and goes on to the caller.
    void failingStepEndsTheTick_data()
    {
        QTest::addColumn<QString>("badVoltage");
        QTest::addColumn<bool>("logFails");
        QTest::addColumn<bool>("logRan");
        QTest::addColumn<bool>("lettersSent");
        // clang-format off
        QTest::newRow("output rule reads a bad text") << "abc" << false << false << false;
        QTest::newRow("log step fails") << "1" << true << true << true;
        // clang-format on
    }
    void failingStepEndsTheTick()
    {
        QFETCH(QString, badVoltage);
        QFETCH(bool, logFails);
        QFETCH(bool, logRan);
        QFETCH(bool, lettersSent);
        Supervision s;
        s.outputs->channelList(2)->setCurrentIndex(2);           // output 2 follows channel 2
        s.live.volts[2] = TypedNumber<double>::read(badVoltage); // typed into its box
        bool ran = false;
        QVERIFY_THROWS_EXCEPTION(AppError, s.tick([&] {
            ran = true;
            if (logFails)
                throw AppError("log failed");
        }));
        QCOMPARE(ran, logRan);
        QCOMPARE(s.port->written, lettersSent ? QByteArray("abcdef") : QByteArray());
        QCOMPARE(s.main.extremes, QStringList(5)); // the alarms did not run
    }
};

ORTAVIX_TEST(SupervisionStepsTest)
#include "supervision_steps_test.moc"
