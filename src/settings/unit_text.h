#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The settings file keeps a unit as the Windows-1251 codes of its first three
// characters, 0 past the end of the text.
using UnitCodes = std::array<int32_t, 3>;

// A character with no Windows-1251 code is kept as '?'.
UnitCodes unitCharCodes(const QString &unit);

// The characters up to the first code 0; only the low byte of each code counts.
QString unitTextFromCodes(const UnitCodes &codes);
