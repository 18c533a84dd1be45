#pragma once

// The box's five inputs (channels) and six switched outputs, numbered from 1
// everywhere in the program and its files.
constexpr int ChannelCount = 5;
constexpr int OutputCount = 6;
