// Display names of a comparison's sources and the window title built from their paths.
// Paths are texts of the virtual file system with "/" separators; lengths count code units.
// Free functions, any thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"

#include <cstdint>

// The last component of `path` with its extension, cut before its first ';'; when that is
// empty (the path ends with a separator) the last folder name with its separator ("/a/b/"
// gives "b/"); when that is still empty, the whole path.
ZubDescStr fnShortPathName(const ZubDescStr& path);
// The short name (fnShortPathName) of role `role`'s title when the title is not empty, or
// `prefer_title` is set, or the role is above 3, or the description has no URL; otherwise of
// the URL's editable path. A role above 3 gives an empty text.
ZubDescStr fnGetSourceDisplayName(const ZPVindleDocument::SOptions& options, std::int32_t role,
                                  bool prefer_title);
// The window title of a comparison of `count` paths (up to three are used): none gives an
// empty text, one its short name (the path itself with `full`); with `full` the paths joined
// by " # "; otherwise the parts in which the paths differ joined by " # ", followed by " - "
// and the first path's file name when the paths share their last components ("/x/a/f.txt"
// and "/x/b/f.txt" give "a # b - f.txt").
ZubDescStr fnMakeComparisonTitle(std::uint32_t count, const ZubDescStr* paths, bool full);
