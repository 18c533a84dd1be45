/*
 * Folds a context string into 32 bits, byte by byte through a table of weights; unsigned overflow
 * simply wraps around.
 */
#include "context_hash.h"

#include "help/winhelp/format.h"

namespace hlpc {

using namespace winhelp_format;

std::uint32_t contextHash(const std::string &name)
{
    if (name.empty())
        return EmptyContextHash;
    std::uint32_t hash = 0;
    for (unsigned char c : name)
        hash = hash * ContextHashFactor + std::uint32_t(std::int32_t(ContextHashWeights[c]));
    return hash;
}

} // namespace hlpc
