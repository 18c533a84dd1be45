#pragma once

#include <QString>
#include <memory>

// A tone of a given pitch and length that returns once the length has passed,
// as the PC speaker call the alarms were written for does.
class Tone
{
public:
    virtual ~Tone() = default;
    virtual void beep(int frequencyHz, int durationMs) = 0;
};

// The PC speaker where the kernel offers one we may write to, else a sine on
// the named ALSA device, else a silent wait of the same length. *chosen, when
// given, says which of them it is, for a service's log.
std::unique_ptr<Tone> makeSystemTone(const QString &alsaDevice = QStringLiteral("default"),
                                     QString *chosen = nullptr);
