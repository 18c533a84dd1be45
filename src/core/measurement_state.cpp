/*
 * Writes the starting colours of the five channels, the grid and the background into a state,
 * leaving its other fields as they are.
 */
#include "core/measurement_state.h"

void applyDefaultColors(MeasurementState &state)
{
    state.ChannelColor[1] = WinColors::Aqua;
    state.ChannelColor[2] = WinColors::Blue;
    state.ChannelColor[3] = WinColors::Red;
    state.ChannelColor[4] = WinColors::Lime;
    state.ChannelColor[5] = WinColors::Yellow;
    state.GridColor = WinColors::HotLight;
    state.BackColor = WinColors::Silver;
}
