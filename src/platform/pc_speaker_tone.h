#pragma once

#include "platform/tone.h"

// The PC speaker through the kernel's input layer: an event device that
// advertises SND_TONE and lets us write to it.
class PcSpeakerTone final : public Tone
{
public:
    // Null when no such device can be opened for writing.
    static std::unique_ptr<PcSpeakerTone> find();
    ~PcSpeakerTone() override;
    PcSpeakerTone(const PcSpeakerTone &) = delete;
    PcSpeakerTone &operator=(const PcSpeakerTone &) = delete;

    void beep(int frequencyHz, int durationMs) override;
    // The event device it writes to.
    const QString &path() const { return m_path; }

private:
    PcSpeakerTone(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    bool send(int frequencyHz);

    int m_fd;
    QString m_path;
};
