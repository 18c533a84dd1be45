#pragma once

#include <optional>
#include <string>

namespace hlpc {

// The byte of Windows code page 1251 for a Unicode code point, or nothing
// where the code page has no such character.
std::optional<unsigned char> toCp1251(char32_t codePoint);

// Reads one UTF-8 character at text[at]; advances `at`. Nothing for a
// malformed sequence (then `at` moves past one byte).
std::optional<char32_t> decodeUtf8(const std::string &text, std::size_t &at);

} // namespace hlpc
