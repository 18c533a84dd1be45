/*
 * Reads the command line in one pass and then checks it as a whole. Options and the source name
 * may come in any order, because the number of sources, the output and the pairing of phrase style
 * and format are judged only after the loop. The first mistake ends the parse with an empty result
 * and a message in `error`. A request for help returns at once, without the source and output that
 * a normal run needs.
 */
#include "options.h"

#include <vector>

namespace hlpc {

std::optional<Options> parseOptions(int argc, const char *const *argv, std::string *error)
{
    Options options;
    // Stays empty until the option is seen, because the default depends on the format, which may
    // come later on the line.
    std::optional<PhraseStyle> phrases;
    std::vector<std::string> sources;
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::optional<std::string> value;
        // Splits "--format=3.1" at the first '=' into name and value. Options with a single dash
        // are not split, so "-o=file" is reported as unknown.
        if (argument.rfind("--", 0) == 0 && argument.find('=') != std::string::npos) {
            value = argument.substr(argument.find('=') + 1);
            argument.resize(argument.find('='));
        }
        // Prefers the value after '=' and otherwise consumes the next argument by advancing i, so
        // it must be called just once per option.
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (i + 1 < argc)
                return std::string(argv[++i]);
            *error = argument + " needs a value";
            return std::nullopt;
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            // Mistakes further along the line are no longer seen, but one before this point has
            // already ended the parse.
            return options;
        } else if (argument == "--format") {
            const auto v = takeValue();
            if (!v)
                return std::nullopt;
            if (*v != "3.1" && *v != "4.0") {
                *error = "--format takes 3.1 or 4.0, not '" + *v + "'";
                return std::nullopt;
            }
            // A repeated --format, --lz77 or --phrases overrides the earlier one; only -o is
            // refused when given twice.
            options.winHelp4 = *v == "4.0";
        } else if (argument == "--lz77") {
            const auto v = takeValue();
            if (!v)
                return std::nullopt;
            if (*v != "on" && *v != "off") {
                *error = "--lz77 takes on or off, not '" + *v + "'";
                return std::nullopt;
            }
            options.lz77 = *v == "on";
        } else if (argument == "--phrases") {
            const auto v = takeValue();
            if (!v)
                return std::nullopt;
            if (*v == "none") {
                phrases = PhraseStyle::None;
            } else if (*v == "old") {
                phrases = PhraseStyle::Old;
            } else if (*v == "hall") {
                phrases = PhraseStyle::Hall;
            } else {
                *error = "--phrases takes none, old or hall, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (argument == "-o") {
            if (i + 1 >= argc) {
                *error = "-o needs a file name";
                return std::nullopt;
            }
            if (haveOutput) {
                *error = "-o given twice";
                return std::nullopt;
            }
            // The next argument is taken as it is, even if it starts with a dash.
            options.output = argv[++i];
            haveOutput = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            *error = "unknown option " + argument;
            return std::nullopt;
        } else {
            // A lone "-" also lands here as a file name, since the test for options asks for more
            // than one character.
            sources.push_back(argument);
        }
    }
    if (sources.size() != 1) {
        *error = sources.empty() ? "no source file" : "more than one source file";
        return std::nullopt;
    }
    // An empty name after -o is refused just like a missing -o.
    if (!haveOutput || options.output.empty()) {
        *error = "no output file (-o)";
        return std::nullopt;
    }
    options.source = sources.front();
    // The format is final now: 4.0 defaults to Hall and 3.1 to the old style, while an explicit
    // choice wins and is checked against the format below.
    options.phrases = phrases.value_or(options.winHelp4 ? PhraseStyle::Hall : PhraseStyle::Old);
    if (options.phrases == PhraseStyle::Hall && !options.winHelp4) {
        *error = "--phrases hall needs --format 4.0";
        return std::nullopt;
    }
    return options;
}

std::string usageText(const std::string &program)
{
    // The defaults are spelled out in this text, so a change to them in Options or parseOptions
    // has to be repeated here.
    return "Usage: " + program +
           " [--format 3.1|4.0] [--lz77 on|off] [--phrases none|old|hall] <source> -o "
           "<output.hlp>\n"
           "Compiles a help source into a Windows help file.\n"
           "  --format   WinHelp version (default 4.0)\n"
           "  --lz77     compress the topic blocks (default on)\n"
           "  --phrases  phrase compression (default hall for 4.0, old for 3.1)\n";
}

} // namespace hlpc
