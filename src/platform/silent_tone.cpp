/*
 * Waits out a tone's length in silence, checking the steady clock again after each sleep; zero or
 * negative lengths return at once.
 */
#include "platform/silent_tone.h"

#include <thread>

void sleepUntil(std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

void SilentTone::beep(int, int durationMs)
{
    if (durationMs > 0)
        sleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs));
}
