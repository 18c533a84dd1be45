#pragma once

#include <string>

namespace boxsim {

// The box's side of a pseudo-terminal. The slave side stays open here too, so
// that a client closing the device does not hang up the terminal and can open
// it again.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Creates the terminal with a raw, non-blocking master; false with a reason.
    bool open(std::string *error);

    int master() const { return m_master; }
    const std::string &devicePath() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

} // namespace boxsim
