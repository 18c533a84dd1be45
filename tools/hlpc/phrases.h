#pragma once

#include "byte_buffer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hlpc {

enum class PhraseStyle { None, Old, Hall };

// Frequent words and word sequences of the topic texts, each replaced in the
// texts by a short code.
class PhraseTable
{
public:
    // texts: the uncompressed text data of every record; pieces are split at
    // NULs and spaces. Picks at least one phrase if the texts have a word.
    PhraseTable(const std::vector<std::string> &texts, PhraseStyle style);

    const std::vector<std::string> &phrases() const { return m_phrases; }
    Bytes encode(const std::string &text) const;

    // |Phrases: count, 0x0100, the decompressed size, the offsets, then the
    // phrase characters LZ77-compressed.
    Bytes oldPhrasesFile() const;
    // |PhrIndex (bit-packed phrase lengths) and |PhrImage (the characters,
    // LZ77-compressed where that is shorter and allowed).
    Bytes hallIndexFile(bool lz77) const;
    Bytes hallImageFile(bool lz77) const;

private:
    std::size_t longestPhraseAt(const std::string &text, std::size_t at) const;
    Bytes encodeOld(const std::string &text) const;
    Bytes encodeHall(const std::string &text) const;
    Bytes phraseImage() const;

    PhraseStyle m_style;
    std::vector<std::string> m_phrases;
    // Phrases by their first two bytes, longest first.
    std::unordered_map<unsigned, std::vector<std::size_t>> m_byStart;
};

} // namespace hlpc
