/*
 * Compresses bytes with a hash chain search and one step of lazy matching. Compressor::run walks
 * the input, enters each position into the chains before it is needed and emits literals or back
 * references into one output buffer. lz77Compress does this for a whole input, while
 * lz77CompressBlock looks for the longest input prefix that fits a given room and then tops it up
 * with literals. Output and flag state stay in the Compressor after run, which is what allows
 * literals to be added later.
 */
#include "lz77.h"

#include "help/winhelp/format.h"

namespace hlpc {

using namespace winhelp_format;

namespace {

// Limits how many earlier positions one search looks at, which bounds the time spent on repetitive
// input at the price of a possibly missed longer match.
constexpr int chainDepth = 512;
constexpr std::size_t hashSize = 1 << 13;

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

class Compressor
{
public:
    Compressor(const std::uint8_t *data, std::size_t size, const std::vector<bool> *literalOnly)
        : m_data(data), m_size(size), m_literalOnly(literalOnly), m_head(hashSize, none),
          m_previous(size, none)
    {
    }

    // After each item: how many input bytes it ends at, and the output size.
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    bool trackProgress = false;

    // Returns a copy of the output and keeps its own, so that fillWithLiterals can carry on in the
    // last group of items and takeOutput can hand over the result.
    Bytes run()
    {
        std::size_t at = 0;
        std::size_t inserted = 0;
        const auto insertUpTo = [&](std::size_t end) {
            for (; inserted < end; ++inserted)
                insert(inserted);
        };
        while (at < m_size) {
            insertUpTo(at);
            Match match = longestMatch(at);
            if (match.length >= Lz77MinMatch && at + 1 < m_size) {
                // One step of lazy matching: a longer match one byte later
                // is worth a literal now.
                insertUpTo(at + 1);
                // With a match of 3 here and one of 5 at the next byte, the match is cleared and a
                // literal goes out; the next round finds the 5 again.
                const Match next = longestMatch(at + 1);
                if (next.length > match.length)
                    match = Match{};
            }
            if (match.length >= Lz77MinMatch) {
                emitMatch(match);
                at += match.length;
            } else {
                emitLiteral(m_data[at]);
                ++at;
            }
            if (trackProgress)
                progress.emplace_back(at, m_out.size());
        }
        return m_out;
    }

    // Adds literals while they fit into `room`; returns how many.
    std::size_t fillWithLiterals(const std::uint8_t *more, std::size_t count, std::size_t room)
    {
        // A literal costs one byte, or two when the current group is full and a new flag byte must
        // be opened first.
        std::size_t added = 0;
        while (added < count && m_out.size() + (m_bit == 8 ? 2 : 1) <= room)
            emitLiteral(more[added++]);
        return added;
    }

    Bytes takeOutput() { return std::move(m_out); }

private:
    static constexpr std::size_t none = std::size_t(-1);

    bool fixed(std::size_t i) const { return m_literalOnly && (*m_literalOnly)[i]; }

    std::size_t hashAt(std::size_t i) const
    {
        // Different triples may share a slot. That does no harm, because longestMatch compares the
        // bytes and run ignores results shorter than the minimum.
        return ((m_data[i] << 10) ^ (m_data[i + 1] << 5) ^ m_data[i + 2]) & (hashSize - 1);
    }

    bool canStartMatch(std::size_t i) const
    {
        // The length test must come first: it keeps fixed and hashAt from reading past the end of
        // the input.
        return i + Lz77MinMatch <= m_size && !fixed(i) && !fixed(i + 1) && !fixed(i + 2);
    }

    void insert(std::size_t i)
    {
        if (!canStartMatch(i))
            return;
        const std::size_t h = hashAt(i);
        // The new position goes to the front of its chain, so chains run from the nearest position
        // to the farthest as long as insertion goes in ascending order.
        m_previous[i] = m_head[h];
        m_head[h] = i;
    }

    Match longestMatch(std::size_t at) const
    {
        Match best;
        if (!canStartMatch(at))
            return best;
        const std::size_t limit = std::min<std::size_t>(Lz77MaxMatch, m_size - at);
        int depth = chainDepth;
        for (std::size_t from = m_head[hashAt(at)]; from != none && depth-- > 0;
             from = m_previous[from]) {
            if (from >= at)
                continue;
            // Positions further down the chain are farther away still, so the search can stop
            // here.
            if (at - from > Lz77WindowSize)
                break;
            std::size_t length = 0;
            // The source may run into the bytes being matched: a run of equal bytes matches at
            // distance 1. A literal-only byte on either side ends the match.
            while (length < limit && m_data[from + length] == m_data[at + length] &&
                   !fixed(from + length) && !fixed(at + length))
                ++length;
            // Only a strictly longer match replaces the best, so among equal lengths the nearest
            // stays.
            if (length > best.length) {
                best = Match{length, at - from};
                if (length == limit)
                    break;
            }
        }
        return best;
    }

    void startItem()
    {
        // m_bit counts the items in the current group and starts at 8, so the first item opens a
        // flag byte and empty input produces no output at all.
        if (m_bit == 8) {
            m_flagAt = m_out.size();
            m_out.push_back(0);
            m_bit = 0;
        }
    }

    void emitLiteral(std::uint8_t byte)
    {
        startItem();
        ++m_bit;
        m_out.push_back(byte);
    }

    void emitMatch(const Match &match)
    {
        startItem();
        m_out[m_flagAt] |= std::uint8_t(1u << m_bit);
        ++m_bit;
        // A length of 5 at distance 10 is stored as (5 - 3) << 12 | 9 = 0x2009.
        putU16(m_out,
               unsigned((match.length - Lz77MinMatch) << Lz77DistanceBits | (match.distance - 1)));
    }

    const std::uint8_t *m_data;
    std::size_t m_size;
    const std::vector<bool> *m_literalOnly;
    std::vector<std::size_t> m_head;
    std::vector<std::size_t> m_previous;
    Bytes m_out;
    std::size_t m_flagAt = 0;
    int m_bit = 8;
};

} // namespace

Bytes lz77Compress(const std::uint8_t *data, std::size_t size, const std::vector<bool> *literalOnly)
{
    return Compressor(data, size, literalOnly).run();
}

Lz77Block lz77CompressBlock(const std::uint8_t *data, std::size_t size,
                            const std::vector<bool> *literalOnly, std::size_t room,
                            std::size_t maxInput)
{
    const std::size_t limit = std::min(size, maxInput);
    // One pass over all of it tells roughly how much fits; the exact size of
    // a shorter input can differ at its end, so it is checked.
    Compressor estimate(data, limit, literalOnly);
    estimate.trackProgress = true;
    estimate.run();
    // Takes the end of the last item whose output still fits as the first guess.
    std::size_t take = 0;
    for (const auto &[inputEnd, outputSize] : estimate.progress) {
        if (outputSize > room)
            break;
        take = inputEnd;
    }
    for (;;) {
        Compressor compressor(data, take, literalOnly);
        Bytes out = compressor.run();
        // An empty prefix has empty output, so the loop ends at the latest when `take` gets to 0.
        if (out.size() <= room || take == 0) {
            // Literals use up the room that is left, continuing the input right after the
            // compressed prefix and stopping at `limit`.
            const std::size_t literals =
                compressor.fillWithLiterals(data + take, limit - take, room);
            return {compressor.takeOutput(), take + literals};
        }
        // Steps back by up to 16 input bytes and compresses again from the start; the minimum
        // keeps the unsigned count from wrapping.
        take -= std::min<std::size_t>(take, 16);
    }
}

} // namespace hlpc
