#pragma once

#include <cstdint>

// The line's two speeds: the adapter starts at the low one and every ECU reset brings it back
// there; the high one follows a diagnostic session's speed switch.
enum class LineSpeed : int32_t {
    Low = 0,   // 9600 baud
    High = 1,  // 38400 baud
};
