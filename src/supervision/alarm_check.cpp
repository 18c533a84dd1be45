/*
 * Decides whether a voltage lies outside its limits, sounds the tone for it, and maps the outcome
 * to the indicator's text and background.
 */
#include "supervision/alarm_check.h"

#include "platform/tone.h"

QString extremeText(Extreme e)
{
    switch (e) {
    case Extreme::NotChecked: return QStringLiteral("     ");
    case Extreme::Normal: return QStringLiteral(" nor ");
    case Extreme::BelowMin: return QStringLiteral(" min ");
    case Extreme::AboveMax: return QStringLiteral(" max ");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

WinColor extremeBackground(Extreme e)
{
    switch (e) {
    case Extreme::NotChecked: return 0x00808080; // grey
    case Extreme::Normal: return 0x00008000;     // green
    case Extreme::BelowMin: return WinColors::Yellow;
    case Extreme::AboveMax: return WinColors::Red;
    }
    return WinColors::Black;
}

Extreme checkAlarm(const AlarmChannel &channel, Tone &tone)
{
    Extreme result = Extreme::Normal;
    const double v = channel.voltage;
    if (v < channel.min) {
        result = Extreme::BelowMin;
        if (channel.enabled)
            tone.beep(channel.toneHz, AlarmBeepMs);
    }
    // Not an else: with min 8, max 2 and voltage 5 both tests hold, so an enabled channel beeps
    // twice and AboveMax replaces BelowMin.
    if (v > channel.max) {
        result = Extreme::AboveMax;
        if (channel.enabled)
            tone.beep(channel.toneHz, AlarmBeepMs);
    }
    return result;
}
