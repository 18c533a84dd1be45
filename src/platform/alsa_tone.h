#pragma once

#include "platform/tone.h"

struct _snd_pcm;

// A sine on an ALSA playback device, opened once and kept. A call lasts its
// length even on devices that take samples faster than they play them.
class AlsaTone final : public Tone
{
public:
    static constexpr int kSampleRate = 48000;
    static constexpr double kAmplitude = 0.5 * 32767;

    // Null when the device cannot be opened for 16-bit mono at kSampleRate.
    static std::unique_ptr<AlsaTone> open(const QString &device);
    ~AlsaTone() override;
    AlsaTone(const AlsaTone &) = delete;
    AlsaTone &operator=(const AlsaTone &) = delete;

    // Frequencies at or above half the sample rate, zero or negative ones are
    // a silent wait. A device that fails is closed and later calls are silent.
    void beep(int frequencyHz, int durationMs) override;

private:
    explicit AlsaTone(_snd_pcm *pcm) : m_pcm(pcm) {}
    bool play(int frequencyHz, int durationMs);

    _snd_pcm *m_pcm;
};
