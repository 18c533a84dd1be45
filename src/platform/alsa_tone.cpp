#include "platform/alsa_tone.h"
#include "platform/silent_tone.h"

#include <alsa/asoundlib.h>
#include <array>
#include <cmath>
#include <numbers>

namespace {
constexpr unsigned kLatencyUs = 50000;
// Underruns one call may recover from before the device counts as broken.
constexpr int kMaxRecoveries = 3;

// alsa-lib prints its configuration errors to stderr; a machine without a
// sound card is normal here and the tone falls back to a silent wait.
void quietAlsaErrors(const char *, int, const char *, int, const char *, ...) {}
} // namespace

std::unique_ptr<AlsaTone> AlsaTone::open(const QString &device)
{
    snd_lib_error_set_handler(quietAlsaErrors);
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, device.toLocal8Bit().constData(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                           1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::unique_ptr<AlsaTone>(new AlsaTone(pcm));
}

AlsaTone::~AlsaTone()
{
    if (m_pcm)
        snd_pcm_close(m_pcm);
}

void AlsaTone::beep(int frequencyHz, int durationMs)
{
    if (durationMs <= 0)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
    const bool playable = frequencyHz > 0 && frequencyHz < kSampleRate / 2;
    if (m_pcm && playable && !play(frequencyHz, durationMs)) {
        snd_pcm_close(m_pcm);
        m_pcm = nullptr;
    }
    // The null device and the file plugin take samples at once; the caller
    // still expects the tone to last.
    sleepUntil(end);
}

bool AlsaTone::play(int frequencyHz, int durationMs)
{
    // A drained device stays in the set-up state until prepared again.
    if (snd_pcm_prepare(m_pcm) < 0)
        return false;
    const qint64 frames = qint64(kSampleRate) * durationMs / 1000;
    const double step = 2 * std::numbers::pi * frequencyHz / kSampleRate;
    std::array<qint16, 1024> chunk;
    int recoveries = 0;
    for (qint64 done = 0; done < frames;) {
        const int count = int(std::min<qint64>(chunk.size(), frames - done));
        for (int i = 0; i < count; ++i)
            chunk[i] = qint16(std::lround(kAmplitude * std::sin(step * double(done + i))));
        for (int offset = 0; offset < count;) {
            const snd_pcm_sframes_t written =
                snd_pcm_writei(m_pcm, chunk.data() + offset, count - offset);
            if (written < 0) {
                if (++recoveries > kMaxRecoveries || snd_pcm_recover(m_pcm, int(written), 1) < 0)
                    return false;
                continue;
            }
            offset += int(written);
        }
        done += count;
    }
    return snd_pcm_drain(m_pcm) >= 0;
}
