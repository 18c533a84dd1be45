#pragma once

#include "phrases.h"

#include <optional>
#include <string>

namespace hlpc {

struct Options {
    bool winHelp4 = true;
    bool lz77 = true;
    PhraseStyle phrases = PhraseStyle::Hall;
    std::string source;
    std::string output;
    bool help = false;
};

// Reads the command line; on a mistake returns nothing and says why.
std::optional<Options> parseOptions(int argc, const char *const *argv, std::string *error);

std::string usageText(const std::string &program);

} // namespace hlpc
