#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace boxsim {

constexpr int inputCount = 5;
constexpr int codeRange = 1024; // 10-bit converter

// What one input of the box reports.
struct Wave {
    enum class Kind { Fixed, Sine, Ramp };
    Kind kind = Kind::Fixed;
    int code = 0;      // fixed: any two bytes, 0..65535
    double period = 1; // sine: requests, or seconds if periodInSeconds
    bool periodInSeconds = false;
    double amplitude = 0; // sine, in codes
    double centre = 512;  // sine, in codes
    int step = 1;         // ramp: codes per request, wraps at 1024
    int start = 0;        // ramp: code of the first request
};

// Reads "fixed:CODE", "sine:PERIOD[,AMPLITUDE[,CENTRE]]" (PERIOD is a count of
// requests, or seconds with an "s" suffix) or "ramp:STEP[,START]".
std::optional<Wave> parseWave(std::string_view text, std::string *error);

// Code for the request with number `request` (from 0) to this input, made
// `seconds` after the box started.
int waveCode(const Wave &wave, long long request, double seconds);

// Five different traces, so a user sees at once that all inputs arrive.
std::array<Wave, inputCount> defaultWaves();

} // namespace boxsim
