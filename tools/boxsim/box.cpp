/*
 * Decides for each byte what the box answers, leaving sending and waiting to the caller. Faults
 * and freezes are looked up by a request's number over all inputs, while each input has its own
 * count that drives its wave. For one byte the order is arrives, then receive, then logLine, since
 * the first looks ahead to a number that the second takes, and the last shows the outputs as the
 * second left them.
 */
#include "box.h"

#include <cstdio>

namespace boxsim {

Box::Box(const std::array<Wave, inputCount> &waves, long long silentAfter,
         std::map<long long, Fault> faults, std::map<long long, int> freezes)
    : m_waves(waves), m_silentAfter(silentAfter), m_faults(std::move(faults)),
      m_freezes(std::move(freezes))
{
}

namespace {
bool isRequest(unsigned char byte)
{
    return byte >= '1' && byte <= '5';
}
} // namespace

bool Box::arrives(unsigned char byte) const
{
    if (!isRequest(byte))
        return true;
    // Looks at the number the next request will get without taking it.
    const auto fault = m_faults.find(m_requestsSeen + 1);
    return fault == m_faults.end() || fault->second.kind != Fault::DropRequest;
}

bool Box::isOutputLetter(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
}

std::optional<Answer> Box::receive(unsigned char byte, double seconds)
{
    if (isOutputLetter(byte)) {
        // In ASCII the capitals come before the small letters: 'C' sets index 2 to '1', 'c' sets
        // it back to '0'.
        const bool on = byte <= 'F';
        m_outputs[size_t(on ? byte - 'A' : byte - 'a')] = on ? '1' : '0';
        return std::nullopt;
    }
    if (!isRequest(byte))
        return std::nullopt;
    // The number is taken before any early return, so lost and unanswered requests count too.
    const auto found = m_faults.find(++m_requestsSeen);
    const std::optional<Fault> fault =
        found == m_faults.end() ? std::nullopt : std::optional<Fault>(found->second);
    if (fault && fault->kind == Fault::DropRequest)
        return std::nullopt;
    // A negative limit means none, and 0 silences the box from the start.
    if (m_silentAfter >= 0 && m_replies >= m_silentAfter)
        return std::nullopt;
    const size_t input = byte - '1';
    // The wave moves on only here, so a lost or silenced request does not use up a step of it.
    Answer answer{waveCode(m_waves[input], m_requests[input]++, seconds)};
    ++m_replies;
    if (const auto freeze = m_freezes.find(m_requestsSeen); freeze != m_freezes.end())
        answer.freezeMs = freeze->second;
    if (!fault)
        return answer;
    switch (fault->kind) {
    // The counters have already moved, so the wave goes on as if this reply had been sent.
    case Fault::DropReply: return std::nullopt;
    case Fault::DelayReply: answer.extraDelayMs = fault->delayMs; break;
    case Fault::HalfReply: answer.halfOnly = true; break;
    case Fault::DropRequest: break;
    }
    return answer;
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
