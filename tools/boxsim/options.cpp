/*
 * Turns the command line into a set of options, or into an error text at the first argument that
 * does not fit. One pass over the arguments splits each into a name and a value and hands the
 * value to a reader for waves, for faults or for plain counts. The readers write straight into the
 * options being built, which reach the caller only if the whole line was good. The error pointer
 * is written without a check, so it must not be null.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace boxsim {
namespace {

// The whole text has to be a number: "12ms" stops at the m and is refused, as are an empty text, a
// leading space or plus sign, and a value too large for the type. "-5" parses for a signed type
// and falls to the last check. The output may have been written even when the result is false.
template <typename Number> bool readCount(std::string_view text, Number &out)
{
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && out >= 0;
}

// "N=WAVE" with N one of 1..5.
bool readInputWave(std::string_view text, Options &o, std::string *error)
{
    // The length is tested first, so both characters exist and at least one is left for the wave:
    // "2=" is refused here, and so is "12=ramp:1", whose second character is not '='.
    if (text.size() < 3 || text[1] != '=' || text[0] < '1' || text[0] > '5') {
        *error = "--input wants N=WAVE with N 1..5, e.g. 2=sine:50";
        return false;
    }
    std::string why;
    const auto wave = parseWave(text.substr(2), &why);
    if (!wave) {
        *error = "--input " + std::string(text) + ": " + why;
        return false;
    }
    // Inputs count from 1 and the array from 0, so "2=sine:50" sets element 1. A later wave for
    // the same input replaces the earlier one.
    o.waves[size_t(text[0] - '1')] = *wave;
    return true;
}

// "N" or, for a delay, "N:MS": what goes wrong with request N (from 1).
bool readFault(std::string_view arg, std::string_view text, Options &o, std::string *error)
{
    // The kind for --drop-request, which has no branch of its own below.
    Fault fault{Fault::DropRequest};
    std::string_view number = text;
    bool ok = true;
    // These two options carry a time. A freeze borrows the fault's delay field for it and leaves
    // the kind unused.
    const bool timed = arg == "--delay-once" || arg == "--freeze";
    if (timed) {
        const size_t colon = text.find(':');
        fault.kind = Fault::DelayReply;
        // The colon is checked first: without one, adding 1 to npos would wrap to 0 and the whole
        // text would be read as the time.
        ok = colon != std::string_view::npos && readCount(text.substr(colon + 1), fault.delayMs);
        // For "7:250" the number is "7" and the time 250.
        number = text.substr(0, std::min(colon, text.size()));
    } else if (arg == "--drop-reply") {
        fault.kind = Fault::DropReply;
    } else if (arg == "--half-reply") {
        fault.kind = Fault::HalfReply;
    }
    long long n = 0;
    // Requests are numbered from 1, so 0 is refused although it is a valid count elsewhere.
    if (!ok || !readCount(number, n) || n < 1) {
        *error = std::string(arg) +
                 (timed ? " wants N:MS, request N from 1 and a time in ms"
                        : " wants a request number from 1") +
                 ", not '" + std::string(text) + "'";
        return false;
    }
    // Freezes have a map of their own, so one request can have both a freeze and a fault. Of two
    // faults given for the same request, the later one stays.
    if (arg == "--freeze")
        o.freezes[n] = fault.delayMs;
    else
        o.faults[n] = fault;
    return true;
}

// Keep this in step with readFault: a name added here but not there would be taken as a dropped
// request.
bool isFaultOption(std::string_view arg)
{
    return arg == "--delay-once" || arg == "--drop-request" || arg == "--drop-reply" ||
           arg == "--half-reply" || arg == "--freeze";
}

} // namespace

std::optional<Options> parseOptions(int argc, const char *const *argv, std::string *error)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        // Only the first '=' splits, so "--input=2=sine:50" gives "--input" and "2=sine:50".
        // Without the two dashes nothing is split.
        if (const size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Parsing goes on after a request for help, so a bad argument later in the line still
        // gives an error instead of the help text.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        // Tested before a value is fetched, so an unknown name at the end of the line is reported
        // as unknown, not as lacking a value. Each name listed here needs a branch below, because
        // the last branch takes whatever is left as --log.
        const bool known = arg == "--input" || arg == "--split-gap-ms" || arg == "--latency-ms" ||
                           arg == "--silent-after" || arg == "--log" || isFaultOption(arg);
        if (!known) {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            // The next argument is taken as it stands, even if it starts with a dash, which is
            // what makes "--log -" work.
            value = argv[++i];
        }
        bool ok = true;
        if (arg == "--input") {
            // The reader has already written its own error text, so the shared message below is
            // passed by.
            if (!readInputWave(value, o, error))
                return std::nullopt;
        } else if (isFaultOption(arg)) {
            if (!readFault(arg, value, o, error))
                return std::nullopt;
        } else if (arg == "--split-gap-ms") {
            ok = readCount(value, o.splitGapMs);
        } else if (arg == "--latency-ms") {
            ok = readCount(value, o.latencyMs);
        } else if (arg == "--silent-after") {
            ok = readCount(value, o.silentAfter);
        } else {
            // An empty name, as in "--log=", is refused because an empty path stands for no log at
            // all.
            o.logPath = std::string(value);
            ok = !o.logPath.empty();
        }
        // Reached with a failed count or an empty log name; the message about numbers is written
        // first and replaced for --log.
        if (!ok) {
            *error = std::string(arg) + " wants a whole number 0 or more, not '" +
                     std::string(value) + "'";
            if (arg == "--log")
                *error = "--log wants a file name, or - for standard output";
            return std::nullopt;
        }
    }
    return o;
}

// The defaults and limits in this text are written out by hand, so a change to an option or a wave
// has to be repeated here. The raw string ends at the first closing bracket followed directly by a
// double quote, so the text must not contain that pair.
std::string helpText(const std::string &program)
{
    return "Usage: " + program + R"( [options]

A simulated ADC box on a pseudo-terminal. Prints the terminal's device path
on the first line, then serves until interrupted (Ctrl+C or SIGTERM).

The box answers a request byte "1".."5" with the code of that input as two
bytes, high byte first. It takes the output letters "A".."F" (on) and
"a".."f" (off) without answering; any other byte gets no answer.

Options:
  --input N=WAVE        wave of input N (1..5); may be given for each input
                        fixed:CODE                      always CODE (0..65535)
                        sine:PERIOD[,AMPLITUDE[,CENTRE]]
                            PERIOD in requests to that input (e.g. 40) or in
                            seconds with an "s" (e.g. 2.5s); AMPLITUDE and
                            CENTRE in codes (default 400 and 512); clipped
                            to 0..1023
                        ramp:STEP[,START]               START (default 0), then
                            STEP more for every request, wrapping at 1024
                        Defaults: 1=sine:4s,400,512  2=sine:11s,150,800
                                  3=ramp:1  4=sine:30s,100,250  5=fixed:100
  --latency-ms N        answer each request N ms after it arrives
  --split-gap-ms N      send each reply as two single bytes, N ms apart
  --silent-after N      answer only the first N requests, then stay silent
                        (bytes are still read and logged)
  --delay-once N:MS     send the reply to request N (counted from 1 over all
                        inputs) MS ms late; the replies after it wait for it
  --drop-request N      request N is lost on its way: no answer, not logged
  --drop-reply N        request N is answered, but the reply is lost
  --half-reply N        only the first byte of the reply to request N goes out
  --freeze N:MS         from request N on the box answers nothing for MS ms,
                        then answers request N and every request that came
                        meanwhile in order, each the latency after the last
                        (each of these five may be given for several requests)
  --log FILE            write every received byte to FILE, one line each:
                            <milliseconds since start> <byte as 2 hex digits>
                        and for an output letter also the outputs after it:
                            <ms> <hex> outputs=<six 0/1, output 1 first>
                        FILE "-" means standard output, after the path line
  -h, --help            show this text

Replies to a burst of requests go out in order.
)";
}

} // namespace boxsim
