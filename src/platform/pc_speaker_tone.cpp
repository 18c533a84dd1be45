/*
 * Sounds tones by writing EV_SND events to the first input device that opens for writing and
 * reports SND_TONE. find() hands the open descriptor to the object, which closes it when
 * destroyed. beep() sends the frequency, waits out the duration and sends zero to stop.
 */
#include "platform/pc_speaker_tone.h"
#include "platform/silent_tone.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
bool offersTone(int fd)
{
    unsigned long bits[1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), bits) < 0)
        return false;
    return (bits[0] >> SND_TONE) & 1UL;
}
} // namespace

std::unique_ptr<PcSpeakerTone> PcSpeakerTone::find()
{
    const QDir dir(QStringLiteral("/dev/input"));
    // Device nodes are listed only with QDir::System. Sorting by name puts event10 before event2.
    const QStringList names =
        dir.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (offersTone(fd))
            return std::unique_ptr<PcSpeakerTone>(new PcSpeakerTone(fd, dir.filePath(name)));
        ::close(fd);
    }
    return nullptr;
}

PcSpeakerTone::~PcSpeakerTone()
{
    ::close(m_fd);
}

bool PcSpeakerTone::send(int frequencyHz)
{
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = frequencyHz;
    ssize_t n;
    do {
        n = ::write(m_fd, &ev, sizeof ev);
    } while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof ev);
}

void PcSpeakerTone::beep(int frequencyHz, int durationMs)
{
    if (durationMs <= 0)
        return;
    // The end is fixed before the first write, so time spent in send() counts towards the
    // duration.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs);
    if (frequencyHz <= 0) {
        sleepUntil(end);
        return;
    }
    // The speaker sounds until told otherwise, so stop it however the wait ends.
    struct Stop {
        PcSpeakerTone *tone;
        ~Stop() { tone->send(0); }
    } stop{this};
    // If this write fails, the call still lasts its full length.
    send(frequencyHz);
    sleepUntil(end);
}
