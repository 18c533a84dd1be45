#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

// Colours are kept as 32-bit values 0x00BBGGRR, or 0xFF0000nn for the
// desktop's system colour nn, because that is how the settings file stores them.
using WinColor = std::uint32_t;

namespace WinColors {
constexpr WinColor Aqua = 0x00FFFF00;
constexpr WinColor Blue = 0x00FF0000;
constexpr WinColor Red = 0x000000FF;
constexpr WinColor Lime = 0x0000FF00;
constexpr WinColor Yellow = 0x0000FFFF;
constexpr WinColor Silver = 0x00C0C0C0;
constexpr WinColor Black = 0x00000000;
constexpr WinColor White = 0x00FFFFFF;
constexpr WinColor SystemFlag = 0xFF000000;
constexpr WinColor HotLight = SystemFlag | 26; // hyperlink colour
} // namespace WinColors

// System colours resolve through the palette: the application's one unless
// another is given.
QColor toQColor(WinColor value);
QColor toQColor(WinColor value, const QPalette &palette);
// An RGB value (never a system colour) for a colour picked by the user.
WinColor toWinColor(const QColor &color);
