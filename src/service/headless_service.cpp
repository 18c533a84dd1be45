#include "service/headless_service.h"

#include "core/app_error.h"
#include "daylog/detail_log.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "service/alarm_announcer.h"
#include "service/service_controls.h"
#include "service/service_rules.h"
#include "service/service_settings.h"
#include "settings/settings_file.h"

HeadlessService::HeadlessService(Options options, PlatformServices platform)
    : m_options(std::move(options)), m_platform(std::move(platform))
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &HeadlessService::tryOpenPort);
}

HeadlessService::~HeadlessService() = default;

void HeadlessService::say(const QString &line)
{
    m_platform.errors->report(line);
}

void HeadlessService::start()
{
    // A file that cannot be read leaves the windows' defaults, and the same
    // message, as on the desktop.
    std::optional<SettingsRecord> record;
    runGuarded(*m_platform.errors, [&record] { record = readSettingsRecord(); });
    const ServiceSettings settings = serviceSettingsFrom(record);
    m_controls = std::make_unique<ServiceControls>(settings.readout, m_options.emulate);
    m_alarms = std::make_unique<ServiceAlarms>();
    m_alarms->useSettings(settings.alarms);
    m_settings.OffsetStep = settings.offsetSteps;
    m_engine = std::make_unique<Engine>(m_settings, m_platform, *m_controls, nullptr,
                                        Engine::LogStart::WhenLive);
    applyEngineOptions(*m_engine, m_options.engine);
    PollingLink &link = m_engine->link();
    m_outputs = std::make_unique<ServiceOutputs>(m_engine->live(), link);
    m_outputs->useSettings(settings.outputs);
    m_announcer = std::make_unique<AlarmAnnouncer>(m_engine->live(), *m_alarms,
                                                   [this](const QString &line) { say(line); });
    // No main window, readings window nor indicators without a screen.
    m_engine->start(
        {.inputs = m_controls.get(), .outputs = m_outputs.get(), .alarms = m_alarms.get()});

    connect(&link, &PollingLink::statusChanged, this, [this](const QString &text) {
        if (text == m_lastStatus)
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

    if (m_options.emulate)
        m_engine->toggleEmulation();
    tryOpenPort();
}

void HeadlessService::reloadSettings()
{
    // A file that cannot be read now keeps the rules running as they are:
    // falling back to the defaults would switch outputs nobody asked to.
    std::optional<ServiceSettings> settings;
    runGuarded(*m_platform.errors,
               [&settings] { settings = serviceSettingsFrom(readSettingsRecord()); });
    if (!settings)
        return;
    m_controls->useSettings(settings->readout);
    m_alarms->useSettings(settings->alarms);
    m_outputs->useSettings(settings->outputs);
    m_settings.OffsetStep = settings->offsetSteps;
    say(QStringLiteral("настройки прочитаны заново"));
}

void HeadlessService::stop()
{
    m_retry.stop();
    if (!m_engine)
        return;
    m_engine->supervisionTimer()->stop(); // no tick after the outputs went off
    runGuarded(*m_platform.errors, [this] { m_engine->link().switchOffAndClose(); });
    runGuarded(*m_platform.errors, [this] { m_engine->detailLog().flush(); });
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
    if (!m_options.emulate)
        m_engine->link().startPolling();
}

void HeadlessService::portLost()
{
    m_lastStatus = QString::fromUtf8(PollingLink::NoLink);
    say(QStringLiteral("%1: %2").arg(m_options.device, m_lastStatus));
    m_platform.serial->close();
    m_retry.start();
}
