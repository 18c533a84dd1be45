#include "service/service_panel.h"

ServicePanel::ServicePanel(const ServiceSettings &settings, Say say) : m_say(std::move(say))
{
    m_voltages.fill(QStringLiteral("0"));
    useSettings(settings);
}

void ServicePanel::useSettings(const ServiceSettings &settings)
{
    m_settings = settings;
    m_recording = settings.recording;
}

void ServicePanel::showExtreme(int k, const QString &text, WinColor)
{
    QString &shown = m_extremes.at(size_t(k - 1));
    if (text == shown)
        return;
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

AlarmChannel ServicePanel::alarm(int k, const QString &voltage) const
{
    const ServiceSettings::Alarm &a = m_settings.alarms[k];
    return {voltage, a.min, a.max, a.enabled, a.toneHz};
}

void ServiceOutputs::evaluateOutputs()
{
    switchOutputs(m_evaluation, m_settings, m_state, m_panel, m_link, [](int) {});
}
