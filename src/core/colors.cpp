/*
 * Converts between the stored 32-bit colours and QColor. A value with a marked top byte is looked
 * up in a palette by systemColor(); any other is split into its bytes, red lowest. The way back
 * yields plain RGB only, so a system colour turned into a QColor and back loses its link to the
 * palette.
 */
#include "core/colors.h"

#include <QGuiApplication>

namespace {

// Several numbers share a role, and active and inactive captions differ only in the colour group.
// Numbers without a case, such as 25 or 31, give black.
QColor systemColor(int index, const QPalette &p)
{
    using R = QPalette::ColorRole;
    const QPalette::ColorGroup active = QPalette::Active;
    const QPalette::ColorGroup inactive = QPalette::Inactive;
    switch (index) {
    case 0: return p.color(R::Button);                  // scroll bar
    case 1: return p.color(R::Dark);                    // desktop
    case 2: return p.color(active, R::Highlight);       // active caption
    case 3: return p.color(inactive, R::Highlight);     // inactive caption
    case 4: return p.color(R::Window);                  // menu
    case 5: return p.color(R::Base);                    // window
    case 6: return p.color(R::Shadow);                  // window frame
    case 7: return p.color(R::WindowText);              // menu text
    case 8: return p.color(R::Text);                    // window text
    case 9: return p.color(active, R::HighlightedText); // caption text
    case 10: return p.color(R::Button);                 // active border
    case 11: return p.color(R::Button);                 // inactive border
    case 12: return p.color(R::Mid);                    // application workspace
    case 13: return p.color(R::Highlight);
    case 14: return p.color(R::HighlightedText);
    case 15: return p.color(R::Button);                   // button face
    case 16: return p.color(R::Mid);                      // button shadow
    case 17: return p.color(QPalette::Disabled, R::Text); // grey text
    case 18: return p.color(R::ButtonText);
    case 19: return p.color(inactive, R::HighlightedText);
    case 20: return p.color(R::Light);    // button highlight
    case 21: return p.color(R::Shadow);   // 3-D dark shadow
    case 22: return p.color(R::Midlight); // 3-D light
    case 23: return p.color(R::ToolTipText);
    case 24: return p.color(R::ToolTipBase);
    case 26: return p.color(R::Link);              // hot-light
    case 27: return p.color(active, R::Highlight); // gradient active caption
    case 28: return p.color(inactive, R::Highlight);
    case 29: return p.color(R::Highlight); // menu highlight
    case 30: return p.color(R::Window);    // menu bar
    default: return QColor(Qt::black);
    }
}

} // namespace

QColor toQColor(WinColor value, const QPalette &palette)
{
    // Any bit set in the top byte selects the palette, and the low byte is the number: 0xFF00001A
    // gives 26, the link colour.
    if (value & WinColors::SystemFlag)
        return systemColor(int(value & 0xFF), palette);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor toQColor(WinColor value)
{
    // The palette is fetched on each call, so a changed application palette shows the next time a
    // colour is converted.
    return toQColor(value, QGuiApplication::palette());
}

WinColor toWinColor(const QColor &color)
{
    // Alpha is dropped and the top byte stays 0, so the result is never read as a system colour.
    // RGB (235, 225, 200) becomes 0x00C8E1EB.
    const QColor c = color.toRgb();
    return WinColor(c.red()) | (WinColor(c.green()) << 8) | (WinColor(c.blue()) << 16);
}
