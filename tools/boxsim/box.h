#pragma once

#include "wave.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace boxsim {

// What goes wrong with one request, to play a poor line or a slow box.
struct Fault {
    enum Kind { DelayReply, DropRequest, DropReply, HalfReply } kind;
    int delayMs = 0; // DelayReply: on top of the usual latency
};

// A request's answer: the code and how it goes out.
struct Answer {
    int code = 0;
    int extraDelayMs = 0;
    bool halfOnly = false; // only the high byte goes out
    int freezeMs = 0;      // the box freezes from this request on for so long
};

// What the box does with each received byte, apart from time and the port.
class Box
{
public:
    Box(const std::array<Wave, inputCount> &waves, long long silentAfter,
        std::map<long long, Fault> faults = {}, std::map<long long, int> freezes = {});

    // The answer, if the byte is a request the box still answers.
    std::optional<Answer> receive(unsigned char byte, double seconds);

    // False for a request lost on its way: the box never saw it, nor logs it.
    bool arrives(unsigned char byte) const;

    // Six characters, '1' for an output that is on, output 1 first.
    const std::string &outputs() const { return m_outputs; }

    static bool isOutputLetter(unsigned char byte);

    // One line of the received-bytes log, newline included.
    std::string logLine(long long ms, unsigned char byte) const;

private:
    std::array<Wave, inputCount> m_waves;
    std::array<long long, inputCount> m_requests{};
    long long m_replies = 0;
    long long m_requestsSeen = 0; // every request byte, lost ones too
    long long m_silentAfter;
    std::map<long long, Fault> m_faults;
    std::map<long long, int> m_freezes; // ms, by request number
    std::string m_outputs = "000000";
};

} // namespace boxsim
