#pragma once

#include "wave.h"

#include <array>
#include <optional>
#include <string>

namespace boxsim {

// What the box does with each received byte, apart from time and the port.
class Box
{
public:
    Box(const std::array<Wave, inputCount> &waves, long long silentAfter);

    // The code to answer with, if the byte is a request the box still answers.
    std::optional<int> receive(unsigned char byte, double seconds);

    // Six characters, '1' for an output that is on, output 1 first.
    const std::string &outputs() const { return m_outputs; }

    static bool isOutputLetter(unsigned char byte);

    // One line of the received-bytes log, newline included.
    std::string logLine(long long ms, unsigned char byte) const;

private:
    std::array<Wave, inputCount> m_waves;
    std::array<long long, inputCount> m_requests{};
    long long m_replies = 0;
    long long m_silentAfter;
    std::string m_outputs = "000000";
};

} // namespace boxsim
