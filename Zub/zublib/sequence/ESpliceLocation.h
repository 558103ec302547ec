// Zub::Differentiation::Seq::ESpliceLocation: where a text splice lies relative to
// a side or stretch of the same file.
#pragma once

namespace Zub::Differentiation::Seq
{

enum ESpliceLocation : int
{
    // The splice lies before the stretch (the stretch starts after it).
    splice_before = -1,
    // The splice lies inside the stretch.
    splice_inside = 0,
    // The splice lies after the stretch's end.
    splice_after = 1,
};

} // namespace Zub::Differentiation::Seq
