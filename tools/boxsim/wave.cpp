/*
 * Turns a wave description into a Wave and computes the code that a Wave gives for one request.
 * parseWave splits the text at the colon and the commas and hands the fields to the parser for
 * that kind, which checks ranges and fills in defaults. waveCode keeps no state: its result
 * depends only on the wave, the request number and the time passed in.
 */
#include "wave.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace boxsim {
namespace {

// Gives at least one field, even for empty text, and keeps empty ones: "4," yields "4" and "". The
// views point into the caller's text.
std::vector<std::string_view> splitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        text.remove_prefix(comma + 1);
    }
}

// The whole field must be a number: "12x" is refused, although out then already holds 12.
template <typename Number> bool readNumber(std::string_view text, Number &out)
{
    if (text.empty())
        return false;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// Returns false so that a parser can report and leave in one statement; error may be null, as in
// defaultWaves.
bool fail(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

bool parseFixed(const std::vector<std::string_view> &f, Wave &w, std::string *error)
{
    if (f.size() != 1 || !readNumber(f[0], w.code) || w.code < 0 || w.code > 65535)
        return fail(error, "fixed needs one code 0..65535");
    return true;
}

bool parseSine(const std::vector<std::string_view> &f, Wave &w, std::string *error)
{
    if (f.empty() || f.size() > 3)
        return fail(error, "sine needs PERIOD[,AMPLITUDE[,CENTRE]]");
    std::string_view period = f[0];
    if (!period.empty() && period.back() == 's') {
        w.periodInSeconds = true;
        period.remove_suffix(1);
    }
    // Written as !(period > 0) because from_chars also reads "nan", which a test for period <= 0
    // would let through.
    if (!readNumber(period, w.period) || !(w.period > 0))
        return fail(error, "sine period must be a number above 0 (requests, or seconds with 's')");
    // Without this the struct's amplitude of 0 would give a flat line when only a period is
    // written.
    w.amplitude = 400;
    if (f.size() > 1 && (!readNumber(f[1], w.amplitude) || w.amplitude < 0))
        return fail(error, "sine amplitude must be a number of codes, 0 or more");
    w.centre = 512;
    if (f.size() > 2 && (!readNumber(f[2], w.centre) || w.centre < 0 || w.centre > 1023))
        return fail(error, "sine centre must be a code 0..1023");
    return true;
}

bool parseRamp(const std::vector<std::string_view> &f, Wave &w, std::string *error)
{
    // The step may be negative or 0; waveCode brings a falling ramp back into range.
    if (f.empty() || f.size() > 2 || !readNumber(f[0], w.step))
        return fail(error, "ramp needs STEP[,START] in whole codes");
    if (f.size() > 1 && (!readNumber(f[1], w.start) || w.start < 0 || w.start > 1023))
        return fail(error, "ramp start must be a code 0..1023");
    return true;
}

} // namespace

std::optional<Wave> parseWave(std::string_view text, std::string *error)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        fail(error, "a wave is fixed:..., sine:... or ramp:...");
        return std::nullopt;
    }
    const std::string_view kind = text.substr(0, colon);
    const auto fields = splitFields(text.substr(colon + 1));
    Wave w;
    bool ok = false;
    if (kind == "fixed") {
        w.kind = Wave::Kind::Fixed;
        ok = parseFixed(fields, w, error);
    } else if (kind == "sine") {
        w.kind = Wave::Kind::Sine;
        ok = parseSine(fields, w, error);
    } else if (kind == "ramp") {
        w.kind = Wave::Kind::Ramp;
        ok = parseRamp(fields, w, error);
    } else {
        fail(error, "unknown wave '" + std::string(kind) + "': use fixed, sine or ramp");
    }
    if (!ok)
        return std::nullopt;
    return w;
}

int waveCode(const Wave &wave, long long request, double seconds)
{
    switch (wave.kind) {
    case Wave::Kind::Fixed: return wave.code;
    case Wave::Kind::Sine: {
        const double x = wave.periodInSeconds ? seconds : double(request);
        // Reduced to a part of one turn first, so the sine's argument stays small however long the
        // box runs. For "sine:4s,400,512" at 5 s the turn is 0.25 and the code 512 + 400 = 912.
        const double turn = std::fmod(x, wave.period) / wave.period;
        const double v = wave.centre + wave.amplitude * std::sin(2 * std::numbers::pi * turn);
        const long code = std::lround(v);
        // Centre plus amplitude may leave the converter's range: 1000 + 100 is cut to 1023.
        return int(std::clamp(code, 0L, long(codeRange - 1)));
    }
    case Wave::Kind::Ramp: {
        const long long v = (wave.start + request * wave.step) % codeRange;
        // In C++ the remainder takes the sign of the dividend: start 0 and step -1 give -1 at
        // request 1, which becomes 1023.
        return int(v < 0 ? v + codeRange : v);
    }
    }
    return 0;
}

// The results are dereferenced unchecked, so each text here must be one that parseWave accepts.
std::array<Wave, inputCount> defaultWaves()
{
    std::array<Wave, inputCount> w;
    w[0] = *parseWave("sine:4s,400,512", nullptr);
    w[1] = *parseWave("sine:11s,150,800", nullptr);
    w[2] = *parseWave("ramp:1", nullptr);
    w[3] = *parseWave("sine:30s,100,250", nullptr);
    w[4] = *parseWave("fixed:100", nullptr);
    return w;
}

} // namespace boxsim
