// ZubTriState: a three-state value held in an unsigned 32-bit word.
#pragma once

#include <cstdint>

// 0 = no (false), 1 = yes (true), 2 = unknown.
using ZubTriState = uint32_t;
