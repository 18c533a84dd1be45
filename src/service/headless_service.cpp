#include "service/headless_service.h"

#include "core/app_error.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "service/service_panel.h"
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
    // The same defaults, and the same message for a file that cannot be read,
    // as the desktop program.
    // A file that cannot be read leaves the windows' defaults, as on the desktop.
    std::optional<SettingsRecord> record;
    runGuarded(*m_platform.errors, [&record] { record = readSettingsRecord(); });
    m_settings = serviceSettingsFrom(record);
    m_panel = std::make_unique<ServicePanel>(
        m_settings, [this](const QString &line) { say(line); }, m_options.emulate);
    m_state.OffsetStep = m_settings.offsetSteps;
    m_engine = std::make_unique<Engine>(m_state, m_platform, *m_panel, nullptr);
    PollingLink &link = m_engine->link();
    m_outputs = std::make_unique<ServiceOutputs>(m_state, *m_panel, link);
    m_outputs->useSettings(m_settings.outputs);
    m_engine->attachWindows(
        {m_panel.get(), nullptr, nullptr, m_outputs.get(), m_panel.get(), m_panel.get()});

    connect(&link, &PollingLink::statusChanged, this, [this](const QString &text) {
        if (text == m_lastStatus)
            return;
        m_lastStatus = text;
        say(QStringLiteral("%1: %2").arg(m_options.device, text));
    });
    connect(m_platform.serial.get(), &SerialService::failed, this, &HeadlessService::portLost);

    if (m_options.emulate)
        m_engine->toggleEmulation();
    tryOpenPort();
}

void HeadlessService::reloadSettings()
{
    // A file that cannot be read now keeps the rules running as they are:
    // falling back to the defaults would switch outputs nobody asked to.
    bool read = false;
    runGuarded(*m_platform.errors, [this, &read] {
        m_settings = serviceSettingsFrom(readSettingsRecord());
        read = true;
    });
    if (!read)
        return;
    m_panel->useSettings(m_settings);
    m_outputs->useSettings(m_settings.outputs);
    m_state.OffsetStep = m_settings.offsetSteps;
    say(QStringLiteral("настройки прочитаны заново"));
}

void HeadlessService::stop()
{
    m_retry.stop();
    if (m_engine)
        runGuarded(*m_platform.errors, [this] { m_engine->link().switchOffAndClose(); });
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
