#pragma once

#include <cstdint>
#include <string>

namespace hlpc {

// WinHelp's hash of a context string (case-insensitive), as |CONTEXT and
// jump commands store it.
std::uint32_t contextHash(const std::string &name);

} // namespace hlpc
