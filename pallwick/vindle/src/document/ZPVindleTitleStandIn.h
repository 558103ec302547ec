// Stand-ins for the source display names and comparison titles until the source
// descriptions' own versions land (they replace this file).
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

ZubDescStr fnShortPathName(const ZubDescStr& path);
ZubDescStr fnMakeComparisonTitle(std::uint32_t count, const ZubDescStr* paths, bool full);
