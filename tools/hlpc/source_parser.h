#pragma once

#include "document.h"

#include <stdexcept>
#include <string>

namespace hlpc {

// A fault in the help source, at a 1-based line.
class SourceError : public std::runtime_error
{
public:
    SourceError(int line, const std::string &message) : std::runtime_error(message), line(line) {}
    int line;
};

// Reads the help source (UTF-8); throws SourceError.
HelpDocument parseHelpSource(const std::string &source);

} // namespace hlpc
