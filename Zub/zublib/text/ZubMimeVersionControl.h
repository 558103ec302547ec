// ZubMime::strip_version_control_suffixes: a path without the decorations that
// version-control tools and editors add to file names (a.c.r1234, a.txt.mine, a.txt~1).
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"

namespace ZubMime
{

// A copy of `path` with its last component cut, in this order:
// 1. while the name holds a ";" with an "=" before it, at its last ";" (a.c=x;1: a.c=x);
// 2. repeatedly, an extension whose leading run of letters and decimal digits holds no
//    letter is removed with its dot (a.txt.12: a.txt); when the run holds a letter and
//    is followed by "~", the extension is cut at the "~" (a.txt~1: a.txt), and the loop
//    stops;
// 3. while the extension, ignoring case, is "mine", "working", "merge-left",
//    "merge-right" or "r" followed by decimal digits, it is removed with its dot.
// Letters are the locale's alphabetic class; digits are "0" to "9". Pure; any thread.
CZUBFileName strip_version_control_suffixes(const CZUBFileName& path);

} // namespace ZubMime
