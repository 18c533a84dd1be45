#pragma once

#include "byte_buffer.h"
#include "document.h"
#include "phrases.h"

#include <cstdint>

namespace hlpc {

struct WriterOptions {
    bool winHelp4 = true; // else WinHelp 3.1
    bool lz77 = true;
    PhraseStyle phrases = PhraseStyle::Hall;
    std::uint32_t generated = 0; // seconds since 1 January 1980
};

// The whole help file.
Bytes writeHelpFile(const HelpDocument &doc, const WriterOptions &options);

} // namespace hlpc
