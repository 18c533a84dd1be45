#pragma once

#include <array>

// The speeds the box's port is opened at, in bit/s, in the order the port
// window offers them.
inline constexpr std::array<int, 15> kSerialBaudRates{110,   300,   600,    1200,   2400,
                                                      4800,  9600,  14400,  19200,  38400,
                                                      56000, 57600, 115200, 128000, 256000};
