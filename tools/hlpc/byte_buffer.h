#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace hlpc {

using Bytes = std::vector<std::uint8_t>;

// Little-endian appends, as every number in a help file is stored.
inline void putU8(Bytes &out, unsigned value)
{
    out.push_back(std::uint8_t(value));
}
inline void putU16(Bytes &out, unsigned value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
inline void putU32(Bytes &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}
inline void putBytes(Bytes &out, const Bytes &bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void putStringZ(Bytes &out, const std::string &text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
inline void patchU32(Bytes &out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = std::uint8_t(value >> (8 * i));
}

// The packed numbers of a topic's paragraph data: the low bit of the first
// byte (or word) says whether the wider form follows.
inline void putCompressedU16(Bytes &out, unsigned value)
{
    if (value < 0x80) {
        putU8(out, value * 2);
    } else if (value < 0x8000) {
        putU16(out, value * 2 + 1);
    } else {
        throw std::length_error("compressed unsigned short out of range");
    }
}
inline void putCompressedS16(Bytes &out, int value)
{
    if (value >= -0x40 && value < 0x40) {
        putU8(out, unsigned(value + 0x40) * 2);
    } else if (value >= -0x4000 && value < 0x4000) {
        putU16(out, unsigned(value + 0x4000) * 2 + 1);
    } else {
        throw std::length_error("compressed short out of range");
    }
}
// Only the two-byte form: the description of the four-byte signed form is
// not consistent, so nothing written here needs it.
inline void putCompressedS32(Bytes &out, long value)
{
    if (value < -0x4000 || value >= 0x4000)
        throw std::length_error("compressed long out of range");
    putU16(out, unsigned(value + 0x4000) * 2);
}

} // namespace hlpc
