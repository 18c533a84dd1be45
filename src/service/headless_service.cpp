#include "service/headless_service.h"

#include "core/app_error.h"
#include "daylog/detail_log.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "platform/serial_errors.h"
#include "platform/service_manager.h"
#include "platform/stream_error_report.h"
#include "service/alarm_announcer.h"
#include "service/old_day_files.h"
#include "service/service_controls.h"
#include "service/service_readings.h"
#include "service/service_rules.h"
#include "service/service_settings.h"
#include "service/service_settings_file.h"

#include <QDir>

namespace {

// The engine's errors: a text that repeats the one before is held back, so
// a port that fails at every tick gives one line; the port's own texts get
// the device's name.
class EngineErrors final : public ErrorReport
{
public:
    EngineErrors(ErrorReport &lines, QString device) : m_filter(lines), m_device(std::move(device))
    {
    }
    void report(const QString &text) override
    {
        const bool portText = text.startsWith(serialerror::writeFailed()) ||
                              text.startsWith(serialerror::readFailed());
        m_filter.report(portText && !m_device.isEmpty() ? m_device + QStringLiteral(": ") + text
                                                        : text);
    }

private:
    RepeatFilteredReport m_filter;
    QString m_device;
};

} // namespace

HeadlessService::HeadlessService(Options options, PlatformServices platform,
                                 std::unique_ptr<ServiceManager> manager)
    : m_options(std::move(options)), m_platform(std::move(platform)),
      m_lines(std::move(m_platform.errors)), m_manager(std::move(manager))
{
    m_platform.errors = std::make_unique<EngineErrors>(*m_lines, m_options.device);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &HeadlessService::tryOpenPort);
}

HeadlessService::~HeadlessService() = default;

void HeadlessService::say(const QString &line)
{
    m_lines->report(line);
}

void HeadlessService::start()
{
    // A file that cannot be taken leaves the windows' defaults: no list has a
    // channel, so no output is switched on, no alarm is on, nothing is logged.
    const SettingsFileReading reading = readServiceSettingsFile();
    if (!reading.record)
        say(reading.problem + QStringLiteral("; настройки по умолчанию (выходы не включаются, "
                                             "сигнализация и детализация выключены)"));
    m_record = reading.record;
    const ServiceSettings settings = serviceSettingsFrom(reading.record);
    if (reading.record && !settings.readout.recording)
        say(QStringLiteral("детализация выключена в настройках: дневной файл не пишется"));
    m_controls = std::make_unique<ServiceControls>(settings.readout, m_options.emulate);
    m_alarms = std::make_unique<ServiceAlarms>();
    m_engine = std::make_unique<Engine>(m_settings, m_platform, *m_controls, nullptr,
                                        Engine::LogStart::WhenLive);
    applyEngineOptions(*m_engine, m_options.engine);
    m_engine->detailLog().tellMissingSeconds(true);
    PollingLink &link = m_engine->link();
    m_outputs = std::make_unique<ServiceOutputs>(m_engine->live(), link);
    useSettings(settings);
    m_announcer = std::make_unique<AlarmAnnouncer>(m_engine->live(), *m_alarms, *m_controls,
                                                   [this](const QString &line) { say(line); });
    // No main window, readings window nor indicators without a screen.
    m_engine->start({.inputs = m_controls.get(),
                     .outputs = m_outputs.get(),
                     .alarms = m_alarms.get(),
                     .readingSource = readingsFromRecord(m_engine->live(), m_record)});
    // After the engine's own slot: a tick that hangs sends no sign of life.
    connect(m_engine->supervisionTimer(), &QTimer::timeout, this,
            &HeadlessService::afterSupervisionTick);

    connect(&link, &PollingLink::statusChanged, this, [this](const QString &text) {
        // Emulation has no link to speak of; it said so at start.
        if (m_options.emulate || text == m_lastStatus)
            return;
        m_lastStatus = text;
        say(QStringLiteral("%1: %2").arg(m_options.device, text));
    });
    connect(m_platform.serial.get(), &SerialService::failed, this, &HeadlessService::portLost);
    // No line, alarm or switched output from readings that are not live.
    m_engine->setHoldWhileNotLive(true);
    connect(m_engine.get(), &Engine::holdingChanged, this, [this](bool holding) {
        say(QStringLiteral("%1: %2").arg(
            m_options.device,
            holding ? QStringLiteral("нет свежих показаний: запись, тревоги и выходы ждут")
                    : QStringLiteral("показания свежие: запись, тревоги и выходы снова идут")));
    });

    removeOldDayFiles(m_platform.clock->now().date());
    if (m_options.emulate) {
        // Made-up waves: no port is opened, so no box is switched by them.
        say(QStringLiteral("эмуляция: порт не открывается, показания выдуманные"));
        m_engine->toggleEmulation();
        if (m_manager)
            m_manager->ready(QStringLiteral("эмуляция"));
        return;
    }
    tryOpenPort();
    if (m_manager)
        m_manager->ready(m_options.device);
}

void HeadlessService::useSettings(const ServiceSettings &settings)
{
    m_controls->useSettings(settings.readout);
    m_alarms->useSettings(settings.alarms);
    m_outputs->useSettings(settings.outputs);
    m_settings.OffsetStep = settings.offsetSteps;
    // The readings in the user's units, by the record in force.
    m_engine->useReadings(readingsFromRecord(m_engine->live(), m_record));
}

bool HeadlessService::reloadSettings()
{
    // A file that cannot be taken now keeps the rules running as they are:
    // falling back to the defaults would switch outputs nobody asked to.
    const SettingsFileReading reading = readServiceSettingsFile();
    if (!reading.record) {
        say(QStringLiteral("настройки не прочитаны заново: %1; действуют прежние")
                .arg(reading.problem));
        return false;
    }
    m_record = reading.record;
    const bool wasRecording = m_controls->recordingOn();
    const ServiceSettings settings = serviceSettingsFrom(reading.record);
    useSettings(settings);
    QString line = QStringLiteral("настройки прочитаны заново");
    if (settings.readout.recording != wasRecording)
        line += settings.readout.recording ? QStringLiteral("; детализация включена")
                                           : QStringLiteral("; детализация выключена");
    say(line);
    // The tick reads its interval when it runs: one that was set to hours
    // would wait that long to see the new one.
    if (m_engine->running())
        runGuarded(*m_platform.errors, [this] { m_engine->acquisitionTick(); });
    return true;
}

void HeadlessService::stop()
{
    m_retry.stop();
    if (m_manager)
        m_manager->stopping();
    if (!m_engine)
        return;
    m_engine->supervisionTimer()->stop(); // no tick after the outputs went off
    if (m_options.emulate) {
        say(QStringLiteral("остановка: эмуляция закончена"));
    } else if (!m_platform.serial->isOpen()) {
        m_engine->link().switchOffAndClose();
        say(QStringLiteral("%1: остановка; выходы не выключены: порт не открыт")
                .arg(m_options.device));
    } else {
        try {
            m_engine->link().switchOffAndClose();
            say(QStringLiteral("%1: остановка; выходы выключены, порт закрыт")
                    .arg(m_options.device));
        } catch (const AppError &e) {
            m_platform.serial->close();
            say(QStringLiteral("%1: остановка; выходы выключить не удалось: %2")
                    .arg(m_options.device, e.text()));
        }
    }
    // Handed to the writer: the detail log's destructor waits for it once
    // the event loop is done.
    runGuarded(*m_platform.errors, [this] { m_engine->detailLog().startWriting(); });
    // No tick runs any more: its lines are said before the process ends.
    m_removal.wait();
}

void HeadlessService::afterSupervisionTick()
{
    // Twice a second is more than a watchdog needs: a quarter of its time.
    const auto timeout = m_manager ? m_manager->watchdogTimeout() : std::chrono::milliseconds(0);
    if (timeout.count() > 0 &&
        (!m_sinceAlive.isValid() || m_sinceAlive.elapsed() >= timeout.count() / 4)) {
        m_manager->alive();
        m_sinceAlive.start();
    }
    const QDate today = m_platform.clock->now().date();
    if (today != m_prunedOn)
        removeOldDayFiles(today);
}

void HeadlessService::removeOldDayFiles(const QDate &today)
{
    if (m_options.keepDays <= 0) {
        m_prunedOn = today;
        return;
    }
    // At start nothing runs yet: the files go before the first tick.
    if (!m_prunedOn.isValid()) {
        m_prunedOn = today;
        sayRemoved(OldDayFilesRemoval::removeNow(QDir::currentPath(), today, m_options.keepDays));
        return;
    }
    // One still under way (a slow card, a clock set to and fro): the next
    // tick tries again.
    if (m_removal.start(QDir::currentPath(), today, m_options.keepDays))
        m_prunedOn = today;
}

void HeadlessService::sayRemoved(const OldDayFilesRemoval::Result &result)
{
    for (const QString &line : OldDayFilesRemoval::lines(result))
        say(line);
}

void HeadlessService::tryOpenPort()
{
    try {
        m_platform.serial->open(m_options.device, m_options.baudRate);
    } catch (const AppError &e) {
        if (!m_waitingSaid)
            say(QStringLiteral("%1: %2; новая попытка каждые %3 с")
                    .arg(m_options.device, e.text())
                    .arg(RetryMs / 1000));
        m_waitingSaid = true;
        m_retry.start();
        return;
    }
    m_retry.stop();
    m_waitingSaid = false;
    say(QStringLiteral("%1: порт открыт, %2 бод").arg(m_options.device).arg(m_options.baudRate));
    m_engine->link().startPolling();
}

void HeadlessService::portLost()
{
    m_lastStatus = QString::fromUtf8(PollingLink::NoLink);
    say(QStringLiteral("%1: %2").arg(m_options.device, m_lastStatus));
    m_platform.serial->close();
    m_retry.start();
}
