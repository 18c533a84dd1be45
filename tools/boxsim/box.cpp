#include "box.h"

#include <cstdio>

namespace boxsim {

Box::Box(const std::array<Wave, inputCount> &waves, long long silentAfter)
    : m_waves(waves), m_silentAfter(silentAfter)
{
}

bool Box::isOutputLetter(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
}

std::optional<int> Box::receive(unsigned char byte, double seconds)
{
    if (isOutputLetter(byte)) {
        const bool on = byte <= 'F';
        m_outputs[size_t(on ? byte - 'A' : byte - 'a')] = on ? '1' : '0';
        return std::nullopt;
    }
    if (byte < '1' || byte > '5')
        return std::nullopt;
    if (m_silentAfter >= 0 && m_replies >= m_silentAfter)
        return std::nullopt;
    const size_t input = byte - '1';
    const int code = waveCode(m_waves[input], m_requests[input]++, seconds);
    ++m_replies;
    return code;
}

std::string Box::logLine(long long ms, unsigned char byte) const
{
    char line[64];
    int n = std::snprintf(line, sizeof line, "%lld %02x", ms, unsigned(byte));
    std::string text(line, size_t(n));
    if (isOutputLetter(byte))
        text += " outputs=" + m_outputs;
    return text + '\n';
}

} // namespace boxsim
