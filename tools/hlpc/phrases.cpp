/*
 * Chooses the phrases worth storing from the help texts, encodes text with them and writes the
 * tables a reader needs to undo that. The constructor counts runs of words, ranks them by the
 * bytes they save and keeps the best; a phrase's place in that ranking is the number its codes
 * use. Both encoders look up the longest phrase at each position through an index on the first two
 * bytes. Old style writes one phrases file, Hall style an index file and an image file that must
 * agree on sizes and order.
 */
#include "phrases.h"

#include "help/winhelp/format.h"
#include "lz77.h"

#include <algorithm>

namespace hlpc {

namespace {

// Longer phrases save more per use but are rarer, and each extra word adds another set of counted
// candidates.
constexpr std::size_t maxWordsPerPhrase = 4;
constexpr std::size_t maxPhraseLength = 60;
// Old codes reach phrase 1919; Hall codes 16511. Fewer keep the tables small.
constexpr std::size_t maxOldPhrases = 1024;
constexpr std::size_t maxHallPhrases = 4096;
constexpr std::size_t hallShortCodes = 128;

unsigned startKey(const std::string &text, std::size_t at)
{
    // The casts to unsigned char matter: letters above 0x7F would otherwise be sign-extended and
    // spoil the key. The caller must make sure that two bytes exist at `at`.
    return unsigned(static_cast<unsigned char>(text[at])) << 8 |
           static_cast<unsigned char>(text[at + 1]);
}

std::vector<std::string> words(const std::string &piece)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < piece.size()) {
        // find gives npos, the largest value, when there is no further space, so the minimum
        // becomes the end of the piece. Repeated spaces yield no empty words.
        const std::size_t end = std::min(piece.find(' ', at), piece.size());
        if (end > at)
            out.push_back(piece.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

} // namespace

PhraseTable::PhraseTable(const std::vector<std::string> &texts, PhraseStyle style) : m_style(style)
{
    if (style == PhraseStyle::None)
        return;
    std::unordered_map<std::string, std::size_t> counts;
    for (const std::string &text : texts) {
        std::size_t at = 0;
        while (at <= text.size()) {
            // A NUL separates pieces of text, and no phrase is formed across one.
            const std::size_t end = std::min(text.find('\0', at), text.size());
            const auto pieceWords = words(text.substr(at, end - at));
            for (std::size_t first = 0; first < pieceWords.size(); ++first) {
                std::string phrase;
                for (std::size_t n = 0; n < maxWordsPerPhrase && first + n < pieceWords.size();
                     ++n) {
                    // Words are joined by one space, so a phrase never begins or ends with a
                    // space.
                    phrase += (n ? " " : "") + pieceWords[first + n];
                    if (phrase.size() > maxPhraseLength)
                        break;
                    // Phrases need two bytes, since the lookup key is made of the first two.
                    if (phrase.size() >= 2)
                        ++counts[phrase];
                }
            }
            at = end + 1;
        }
    }
    // Worth: bytes saved in the texts less the bytes the table costs.
    struct Candidate {
        std::string phrase;
        long worth;
    };
    std::vector<Candidate> candidates;
    const long codeSize = style == PhraseStyle::Old ? 2 : 1;
    for (const auto &[phrase, count] : counts) {
        const long length = long(phrase.size());
        // Six letters seen five times are worth 5 * (6 - 2) - 6 - 2 = 12 in old style and 5 * (6 -
        // 1) - 6 - 2 = 17 in Hall style. One-byte Hall codes are assumed throughout, though
        // phrases from 128 on take two.
        candidates.push_back({phrase, long(count) * (length - codeSize) - length - 2});
    }
    // Ties are broken by the text, so the result does not depend on the iteration order of the
    // hash map and equal input gives equal files.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.worth != b.worth ? a.worth > b.worth : a.phrase < b.phrase;
    });
    const std::size_t limit = style == PhraseStyle::Old ? maxOldPhrases : maxHallPhrases;
    // Bytes of phrase text so far. Adding one phrase to n makes n + 1 phrases, whose n + 2 offsets
    // take two bytes each; text and offsets together must stay within 0xFFFF. The check applies to
    // both styles.
    std::size_t characters = 0;
    for (const Candidate &candidate : candidates) {
        // The first candidate is taken even if it saves nothing, so the table is empty only when
        // no phrase was found.
        if (m_phrases.size() == limit || (candidate.worth <= 0 && !m_phrases.empty()))
            break;
        // The old table's offsets are 16-bit.
        if (characters + candidate.phrase.size() + 2 * (m_phrases.size() + 2) > 0xFFFF)
            break;
        characters += candidate.phrase.size();
        m_phrases.push_back(candidate.phrase);
    }
    // The lists hold indexes and m_phrases keeps its order, so the most valuable phrases retain
    // the low numbers, which Hall encodes in one byte.
    for (std::size_t i = 0; i < m_phrases.size(); ++i)
        m_byStart[startKey(m_phrases[i], 0)].push_back(i);
    for (auto &[key, list] : m_byStart)
        std::stable_sort(list.begin(), list.end(), [this](std::size_t a, std::size_t b) {
            return m_phrases[a].size() > m_phrases[b].size();
        });
}

std::size_t PhraseTable::longestPhraseAt(const std::string &text, std::size_t at) const
{
    if (at + 2 > text.size())
        return std::size_t(-1);
    const auto found = m_byStart.find(startKey(text, at));
    if (found == m_byStart.end())
        return std::size_t(-1);
    // The lists are sorted longest first, so the first hit is the longest. Word boundaries play no
    // part: a phrase also matches inside a longer word, but not past the end of the text.
    for (std::size_t index : found->second)
        if (text.compare(at, m_phrases[index].size(), m_phrases[index]) == 0)
            return index;
    return std::size_t(-1);
}

Bytes PhraseTable::encode(const std::string &text) const
{
    switch (m_style) {
    case PhraseStyle::Old: return encodeOld(text);
    case PhraseStyle::Hall: return encodeHall(text);
    case PhraseStyle::None: break;
    }
    return Bytes(text.begin(), text.end());
}

// Bytes 1..15 start a two-byte code: phrase number times two, plus one if a
// space follows the phrase.
Bytes PhraseTable::encodeOld(const std::string &text) const
{
    Bytes out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t index = longestPhraseAt(text, at);
        if (index == std::size_t(-1)) {
            out.push_back(static_cast<std::uint8_t>(text[at++]));
            continue;
        }
        at += m_phrases[index].size();
        unsigned code = unsigned(index) * 2;
        // The low bit of the code stands for the following space, which is consumed here and saves
        // another byte.
        if (at < text.size() && text[at] == ' ') {
            ++code;
            ++at;
        }
        // Phrase 300 with a space is 300 * 2 + 1 = 601 = 0x259 and becomes 0x03 0x59. With at most
        // 1024 phrases the code ends at 0x7FF, so the first byte stays within 1 to 8.
        out.push_back(std::uint8_t((code >> 8) + 1));
        out.push_back(std::uint8_t(code));
    }
    return out;
}

// Hall codes by their low bits: x0 phrase 0..127, 01 phrase from 128 with a
// second byte, 011 up to 32 literal bytes, 0111 up to 16 spaces, 1111 up to
// 16 NULs.
Bytes PhraseTable::encodeHall(const std::string &text) const
{
    Bytes out;
    // Counts equal characters but stops at `limit`; a limit of 2 simply asks whether there are at
    // least two.
    const auto runLength = [&](std::size_t at, char c, std::size_t limit) {
        std::size_t n = 0;
        while (at + n < text.size() && text[at + n] == c && n < limit)
            ++n;
        return n;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t index = longestPhraseAt(text, at);
        if (index != std::size_t(-1)) {
            if (index < hallShortCodes) {
                out.push_back(std::uint8_t(index * 2));
            } else {
                const std::size_t code = index - hallShortCodes;
                // Phrase 700 gives 700 - 128 = 572 = 0x23C: the high part 2 becomes 2 << 2 | 1 =
                // 0x09, followed by 0x3C.
                out.push_back(std::uint8_t((code >> 8) << 2 | 1));
                out.push_back(std::uint8_t(code));
            }
            at += m_phrases[index].size();
        } else if (text[at] == '\0') {
            const std::size_t n = runLength(at, '\0', 16);
            // Runs are stored less one, so three NULs become 2 << 4 | 0x0F = 0x2F and sixteen
            // still fit in the byte.
            out.push_back(std::uint8_t((n - 1) << 4 | 0x0F));
            at += n;
        } else if (text[at] == ' ' && runLength(at, ' ', 2) == 2) {
            const std::size_t n = runLength(at, ' ', 16);
            out.push_back(std::uint8_t((n - 1) << 4 | 0x07));
            at += n;
        } else {
            // Literal bytes up to the next phrase, NUL or run of spaces.
            std::size_t n = 1;
            while (n < 32 && at + n < text.size() && text[at + n] != '\0' &&
                   !(text[at + n] == ' ' && runLength(at + n, ' ', 2) == 2) &&
                   longestPhraseAt(text, at + n) == std::size_t(-1))
                ++n;
            // Three literal bytes get the prefix 2 << 3 | 3 = 0x13. A single space counts as a
            // literal, because a space run needs at least two.
            out.push_back(std::uint8_t((n - 1) << 3 | 0x03));
            out.insert(out.end(), text.begin() + long(at), text.begin() + long(at + n));
            at += n;
        }
    }
    return out;
}

Bytes PhraseTable::phraseImage() const
{
    Bytes image;
    // The phrases lie end to end without separators; only the offsets or the coded lengths tell
    // where each one stops.
    for (const std::string &phrase : m_phrases)
        image.insert(image.end(), phrase.begin(), phrase.end());
    return image;
}

Bytes PhraseTable::oldPhrasesFile() const
{
    const Bytes image = phraseImage();
    Bytes out;
    putU16(out, unsigned(m_phrases.size()));
    putU16(out, winhelp_format::PhrasesMagic);
    putU32(out, std::uint32_t(image.size()));
    // Offsets count from the start of the offset table, which has one entry more than there are
    // phrases to mark the end. For phrases of 2 and 3 bytes the entries are 6, 8 and 11.
    unsigned offset = unsigned(2 * (m_phrases.size() + 1));
    putU16(out, offset);
    for (const std::string &phrase : m_phrases) {
        offset += unsigned(phrase.size());
        putU16(out, offset);
    }
    putBytes(out, lz77Compress(image));
    return out;
}

Bytes PhraseTable::hallImageFile(bool lz77) const
{
    const Bytes image = phraseImage();
    if (lz77) {
        Bytes compressed = lz77Compress(image);
        // The compressed form is used only if it is smaller. The index holds both sizes, so equal
        // sizes mean that the image is stored as it is.
        if (compressed.size() < image.size())
            return compressed;
    }
    return image;
}

Bytes PhraseTable::hallIndexFile(bool lz77) const
{
    // Each length n as (n-1) >> bits in unary (ones, then a zero), then the
    // low `bits` bits of n-1, low bit first; bits go into 32-bit words from
    // their low end.
    const auto lengthBits = [this](unsigned bits) {
        std::size_t total = 0;
        for (const std::string &phrase : m_phrases)
            total += ((phrase.size() - 1) >> bits) + 1 + bits;
        return total;
    };
    // Tries 1 to 5 low bits and keeps the cheapest; on a tie the smaller number stays.
    unsigned bitCount = 1;
    for (unsigned bits = 2; bits <= 5; ++bits)
        if (lengthBits(bits) < lengthBits(bitCount))
            bitCount = bits;

    std::vector<std::uint32_t> words;
    std::size_t bitAt = 0;
    const auto putBit = [&](bool bit) {
        if (bitAt % 32 == 0)
            words.push_back(0);
        if (bit)
            words.back() |= std::uint32_t(1) << (bitAt % 32);
        ++bitAt;
    };
    for (const std::string &phrase : m_phrases) {
        // A length of 6 with two low bits: the value 5 gives 5 >> 2 = 1, written as 1 0, then the
        // low bits 01 from the low end as 1 0. Phrases have at least two bytes, so the subtraction
        // cannot wrap.
        const std::size_t value = phrase.size() - 1;
        for (std::size_t q = value >> bitCount; q > 0; --q)
            putBit(true);
        putBit(false);
        for (unsigned b = 0; b < bitCount; ++b)
            putBit((value >> b) & 1);
    }
    // Noted before the extra words are added, because the header gives the size of the length part
    // alone.
    const std::size_t lengthWords = words.size();
    // One bit per phrase after the lengths, from a fresh word; none set.
    words.resize(lengthWords + (m_phrases.size() + 31) / 32, 0);

    Bytes out;
    putU32(out, 1);
    putU32(out, std::uint32_t(m_phrases.size()));
    putU32(out, std::uint32_t(lengthWords * 4));
    // First the plain size of the image, then its stored size. The second comes from building the
    // image file again, so it matches the real one only if that is written with the same flag.
    putU32(out, std::uint32_t(phraseImage().size()));
    putU32(out, std::uint32_t(hallImageFile(lz77).size()));
    putU32(out, 0);
    putU16(out, bitCount);
    putU16(out, 0x4A00);
    for (std::uint32_t word : words)
        putU32(out, word);
    return out;
}

} // namespace hlpc
