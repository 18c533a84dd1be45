/*
 * Builds a B+ tree bottom up from sorted entries and returns it as bytes. Leaves are filled first,
 * then each index level is made from the first keys of the level below, until a level has a single
 * page, the root. A page's number is its position in the pages vector, so pages may only be
 * appended; level holds the numbers of the current level. Only then is the header written, since
 * it needs the root, page and level counts, followed by the pages in number order.
 */
#include "btree.h"

#include <stdexcept>

namespace hlpc {

using namespace winhelp_format;

namespace {

struct Page {
    Bytes entries;
    unsigned count = 0;
    unsigned headerSize = 0;
    int previous = -1; // leaves: previous leaf; index pages: first child
    int next = -1;
    Bytes firstKey;
};

// Writes the free byte count, the entry count, the links and the entries, then pads with zeros to
// pageSize. A link of -1 becomes 0xFFFF, and only leaves carry a next link.
Bytes pageBytes(const Page &page, unsigned pageSize)
{
    Bytes out;
    putU16(out, unsigned(pageSize - page.headerSize - page.entries.size()));
    putU16(out, page.count);
    putU16(out, unsigned(page.previous) & 0xFFFF);
    if (page.headerSize == BTreeLeafHeaderSize)
        putU16(out, unsigned(page.next) & 0xFFFF);
    putBytes(out, page.entries);
    out.resize(pageSize, 0);
    return out;
}

} // namespace

Bytes buildBTree(const std::vector<BTreeEntry> &entries, const BTreeLayout &layout)
{
    std::vector<Page> pages;
    // Leaves, filled in order.
    std::vector<int> level;
    for (const BTreeEntry &entry : entries) {
        const std::size_t size = entry.key.size() + entry.value.size();
        if (size > layout.pageSize - BTreeLeafHeaderSize)
            throw std::length_error("B+ tree entry larger than a page");
        // Both links are set before the push, while pages.back() is still the previous leaf and
        // pages.size() is the new leaf's number.
        if (level.empty() ||
            pages.back().entries.size() + size > layout.pageSize - BTreeLeafHeaderSize) {
            Page page;
            page.headerSize = BTreeLeafHeaderSize;
            page.firstKey = entry.key;
            if (!level.empty()) {
                page.previous = level.back();
                pages.back().next = int(pages.size());
            }
            level.push_back(int(pages.size()));
            pages.push_back(std::move(page));
        }
        Page &page = pages.back();
        putBytes(page.entries, entry.key);
        putBytes(page.entries, entry.value);
        ++page.count;
    }
    // Without entries the tree is still one empty leaf, which serves as root.
    if (level.empty()) {
        Page page;
        page.headerSize = BTreeLeafHeaderSize;
        level.push_back(0);
        pages.push_back(std::move(page));
    }
    int levels = 1;
    // Index pages: the first child goes into PreviousPage, every further
    // child is listed with its first key.
    const std::size_t indexRoom = layout.pageSize - BTreeIndexHeaderSize;
    while (level.size() > 1) {
        // Runs of children, one per page, as many as fit.
        std::vector<std::pair<std::size_t, std::size_t>> runs; // first, end
        std::size_t used = 0;
        for (std::size_t i = 0; i < level.size(); ++i) {
            // An index entry is the child's first key and a two-byte page number.
            const std::size_t size = pages[std::size_t(level[i])].firstKey.size() + 2;
            if (size > indexRoom)
                throw std::length_error("B+ tree key larger than a page");
            if (runs.empty() || used + size > indexRoom) {
                runs.push_back({i, i + 1});
                // The first child of a run takes no entry space, as it goes into the page's
                // previous field. Thus a second child always fits, every run but the last gets two
                // or more, and each level is shorter than the one below.
                used = 0;
            } else {
                runs.back().second = i + 1;
                used += size;
            }
        }
        // A last page with no entry (only PreviousPage) takes one child from
        // the page before, which then has room to spare.
        if (runs.size() > 1 && runs.back().second - runs.back().first == 1) {
            --runs[runs.size() - 2].second;
            --runs.back().first;
        }
        std::vector<int> upper;
        for (const auto &[first, end] : runs) {
            Page page;
            page.headerSize = BTreeIndexHeaderSize;
            page.previous = level[first];
            // The lowest key of the whole subtree, which the next level up uses to list this page.
            page.firstKey = pages[std::size_t(level[first])].firstKey;
            for (std::size_t i = first + 1; i < end; ++i) {
                putBytes(page.entries, pages[std::size_t(level[i])].firstKey);
                putU16(page.entries, unsigned(level[i]));
                ++page.count;
            }
            upper.push_back(int(pages.size()));
            pages.push_back(std::move(page));
        }
        level = std::move(upper);
        ++levels;
    }
    // Page numbers are stored in 16 bits, with 0xFFFF standing for no page.
    if (pages.size() > 0x7FFF)
        throw std::length_error("B+ tree too large");

    Bytes out;
    putU16(out, BTreeMagic);
    putU16(out, layout.flags);
    putU16(out, layout.pageSize);
    std::string structure = layout.structure;
    // Cuts or zero-pads the string to its fixed width, so that the fields after it keep their
    // offsets.
    structure.resize(BTreeStructureSize, '\0');
    out.insert(out.end(), structure.begin(), structure.end());
    putU16(out, 0);                             // MustBeZero
    putU16(out, unsigned(pages.size() - 1));    // page splits while it grew
    putU16(out, unsigned(level.front()));       // root page
    putU16(out, 0xFFFF);                        // MustBeNegOne
    putU16(out, unsigned(pages.size()));        // total pages
    putU16(out, unsigned(levels));              // levels
    putU32(out, std::uint32_t(entries.size())); // total entries
    for (const Page &page : pages)
        putBytes(out, pageBytes(page, layout.pageSize));
    return out;
}

} // namespace hlpc
