/*
 * Answers the engine's ticks from the settings in force and keeps what they show. Voltage texts
 * are stored silently; an extreme is compared with the one last shown, so that an alarm is told
 * when it changes, with the voltage text held at that moment.
 */
#include "service/service_panel.h"

#include "core/number_text.h"

#include <algorithm>

ServicePanel::ServicePanel(const ServiceSettings &settings, Say say, bool emulating)
    : m_say(std::move(say)), m_emulating(emulating)
{
    m_voltages.fill(QStringLiteral("0"));
    useSettings(settings);
}

void ServicePanel::useSettings(const ServiceSettings &settings)
{
    // The extremes last shown stay, so an alarm that goes on under new limits is not told again.
    m_settings = settings;
    m_recording = settings.recording;
}

void ServicePanel::showExtreme(int k, const QString &text, WinColor)
{
    QString &shown = m_extremes.at(size_t(k - 1));
    if (text == shown)
        return;
    // Read before the overwrite below, since shown is a reference. A step straight from below MIN
    // to above MAX tells the new alarm with no cleared line between, and a first text that is no
    // alarm says nothing.
    const bool wasAlarm =
        shown == extremeText(Extreme::BelowMin) || shown == extremeText(Extreme::AboveMax);
    shown = text;
    const QString voltage = voltageText(k);
    if (text == extremeText(Extreme::BelowMin))
        m_say(QStringLiteral("канал %1: тревога, %2 В ниже MIN %3")
                  .arg(k)
                  .arg(voltage, m_settings.alarms[k].min));
    else if (text == extremeText(Extreme::AboveMax))
        m_say(QStringLiteral("канал %1: тревога, %2 В выше MAX %3")
                  .arg(k)
                  .arg(voltage, m_settings.alarms[k].max));
    else if (wasAlarm)
        m_say(QStringLiteral("канал %1: тревога снята, %2 В").arg(k).arg(voltage));
}

// While polling, 20 becomes 100 and 250 stays 250.
QString ServicePanel::pollIntervalText() const
{
    if (m_emulating)
        return m_settings.pollInterval;
    // The engine reads a text that is not a number as 1000 ms.
    return QString::number(std::max(parseIntOr(m_settings.pollInterval, 1000), PollingTickMs));
}

AlarmChannel ServicePanel::alarm(int k, const QString &voltage) const
{
    const ServiceSettings::Alarm &a = m_settings.alarms[k];
    return {voltage, a.min, a.max, a.enabled, a.toneHz};
}

void ServiceOutputs::evaluateOutputs()
{
    // The same evaluation object goes in at each tick, so its state carries over.
    switchOutputs(m_evaluation, m_settings, m_state, m_panel, m_link, [](int) {});
}
