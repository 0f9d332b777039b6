#pragma once
// Each backend's system clocks, under the substitutes of ticks.h (whose
// functions common/ticks.cpp gives both backends).
#include <cstdint>

#include "platform/ticks.h"

// The system's millisecond counter, truncated to 32 bits.
std::uint32_t SystemTickCount();
TLocalTime SystemLocalTime();
