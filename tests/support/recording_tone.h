#pragma once

#include "platform/tone.h"

#include <QByteArray>
#include <QVector>

// Keeps every tone asked for and returns at once, so a test sees which tones a
// handler sounded without waiting for them.
class RecordingTone final : public Tone
{
public:
    struct Call {
        int frequencyHz = 0;
        int durationMs = 0;
        friend bool operator==(const Call &, const Call &) = default;
        friend char *toString(const Call &c)
        {
            return qstrdup(QByteArray::number(c.frequencyHz) + " Hz, " +
                           QByteArray::number(c.durationMs) + " ms");
        }
    };

    void beep(int frequencyHz, int durationMs) override { calls.append({frequencyHz, durationMs}); }

    QVector<Call> calls;
};
