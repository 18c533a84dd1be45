#pragma once

// The threshold rule of one output, with hysteresis. With on above off the
// output switches on above `on` and off below `off` (rising mode); with on
// below off it switches on below `on` and off above `off` (falling mode); with
// the two equal it never changes. Comparisons are strict, so a voltage between
// the two thresholds, or at either of them, keeps the state.
// Returns the new state: 1 on, 0 off, or `state` unchanged.
int switchState(double x, double on, double off, int state);
