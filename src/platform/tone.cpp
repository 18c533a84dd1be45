#include "platform/tone.h"
#include "platform/alsa_tone.h"
#include "platform/pc_speaker_tone.h"
#include "platform/silent_tone.h"

std::unique_ptr<Tone> makeSystemTone(const QString &alsaDevice)
{
    if (auto speaker = PcSpeakerTone::find())
        return speaker;
    if (auto alsa = AlsaTone::open(alsaDevice))
        return alsa;
    return std::make_unique<SilentTone>();
}
