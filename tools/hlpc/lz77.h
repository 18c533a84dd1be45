#pragma once

#include "byte_buffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hlpc {

// WinHelp's LZ77: groups of eight items after a flag byte (low bit first);
// a set bit is a back reference stored as a 16-bit word with the distance
// minus one in its low 12 bits and the length minus three in its high 4.
//
// Bytes marked in `literalOnly` are always written as literals and never
// copied from, so that what they hold does not change the compressed size:
// the topic blocks are cut before the positions they contain are known.
Bytes lz77Compress(const std::uint8_t *data, std::size_t size,
                   const std::vector<bool> *literalOnly = nullptr);

// How many leading bytes compress into at most `limit` bytes, read from one
// pass over all `size` bytes. Close, not exact: a match cut by the end of a
// shorter input may code differently, so callers check the result.
std::size_t lz77PrefixWithin(const std::uint8_t *data, std::size_t size,
                             const std::vector<bool> *literalOnly, std::size_t limit);

inline Bytes lz77Compress(const Bytes &data)
{
    return lz77Compress(data.data(), data.size());
}

} // namespace hlpc
