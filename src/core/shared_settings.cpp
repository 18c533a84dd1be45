/*
 * Sets the starting colours of the five channels, the grid and the background; offsets and line
 * widths stay as they are.
 */
#include "core/shared_settings.h"

void applyDefaultColors(SharedSettings &settings)
{
    settings.ChannelColor[1] = WinColors::Aqua;
    settings.ChannelColor[2] = WinColors::Blue;
    settings.ChannelColor[3] = WinColors::Red;
    settings.ChannelColor[4] = WinColors::Lime;
    settings.ChannelColor[5] = WinColors::Yellow;
    settings.GridColor = WinColors::HotLight;
    settings.BackColor = WinColors::Silver;
}
