/*
 * Picks the first sound output that can be had, in the order PC speaker, ALSA device, silent wait,
 * so the caller gets a Tone in each case and need not test for null.
 */
#include "platform/tone.h"
#include "platform/alsa_tone.h"
#include "platform/pc_speaker_tone.h"
#include "platform/silent_tone.h"

std::unique_ptr<Tone> makeSystemTone(const QString &alsaDevice, QString *chosen)
{
    QString ignored;
    // Bound to a local when the caller passes no chosen, so the branches below can assign without
    // a test.
    QString &said = chosen ? *chosen : ignored;
    if (auto speaker = PcSpeakerTone::find()) {
        said = QStringLiteral("звук тревог: PC speaker, %1").arg(speaker->path());
        return speaker;
    }
    if (auto alsa = AlsaTone::open(alsaDevice)) {
        said = QStringLiteral("звук тревог: ALSA, устройство %1").arg(alsaDevice);
        return alsa;
    }
    // The groups are those Debian gives the devices.
    said = QStringLiteral("звука тревог нет: нет ни PC speaker, открытого на запись "
                          "(/dev/input/event*, группа input), ни устройства ALSA %1 "
                          "(группа audio)")
               .arg(alsaDevice);
    return std::make_unique<SilentTone>();
}
