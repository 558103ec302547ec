// SFolderItemReadOnlySavedState: what a rebuild of the item tree carries over for one item,
// its mark and its ignored flag, by path.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

struct SFolderItemReadOnlySavedState
{
    ZubDescStr path; // relative to the compared folders, "/" separators
    bool ignored = false;
    bool marked = false;
};
