#pragma once

#include "byte_buffer.h"
#include "help/winhelp/format.h"

#include <string>
#include <vector>

namespace hlpc {

struct BTreeEntry {
    Bytes key;   // as index pages repeat it
    Bytes value; // follows the key in leaf pages
};

struct BTreeLayout {
    unsigned flags = winhelp_format::BTreeFlags;       // and BTreeDirectoryFlag for the directory
    unsigned pageSize = winhelp_format::BTreePageSize; // DirectoryPageSize for the directory
    std::string structure;                             // e.g. "z4", "L4", "Lz"
};

// A complete B+ tree (header and pages) over entries already in key order:
// leaves are filled in turn and linked both ways, and index levels are added
// until one page holds them.
Bytes buildBTree(const std::vector<BTreeEntry> &entries, const BTreeLayout &layout);

} // namespace hlpc
