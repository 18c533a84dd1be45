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

struct Lz77Block {
    Bytes compressed;
    std::size_t consumed = 0; // input bytes it holds
};

// Compresses as much of the input as fits into `room` bytes (and at most
// `maxInput` bytes of it). The result fills the room to the last byte, or to
// one byte short where only a new flag byte would fit: a decoder that reads
// a whole block then meets no padding that it could take for data. Only when
// `maxInput` is reached is the rest of the room left for zeros.
Lz77Block lz77CompressBlock(const std::uint8_t *data, std::size_t size,
                            const std::vector<bool> *literalOnly, std::size_t room,
                            std::size_t maxInput);

inline Bytes lz77Compress(const Bytes &data)
{
    return lz77Compress(data.data(), data.size());
}

} // namespace hlpc
