#pragma once

#include "byte_buffer.h"

#include <string>
#include <vector>

namespace hlpc {

struct BTreeEntry {
    Bytes key;   // as index pages repeat it
    Bytes value; // follows the key in leaf pages
};

struct BTreeLayout {
    unsigned flags = 0x0002;   // 0x0400 added for the internal directory
    unsigned pageSize = 0x800; // 1k for the directory, 2k else
    std::string structure;     // e.g. "z4", "L4", "Lz"
};

// A complete B+ tree (header and pages) over entries already in key order:
// leaves are filled in turn and linked both ways, and index levels are added
// until one page holds them.
Bytes buildBTree(const std::vector<BTreeEntry> &entries, const BTreeLayout &layout);

} // namespace hlpc
