#pragma once

// What a channel's alarm check found last.
enum class Extreme { NotChecked, Normal, BelowMin, AboveMax };
