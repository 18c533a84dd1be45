#pragma once

#include "platform/tone.h"

#include <chrono>

// Sleeps until the steady clock reaches the deadline; every tone ends with it so
// that a call never returns before its length has passed.
void sleepUntil(std::chrono::steady_clock::time_point deadline);

// No sound at all, only the wait, where neither a speaker nor a sound card is there.
class SilentTone final : public Tone
{
public:
    void beep(int frequencyHz, int durationMs) override;
};
