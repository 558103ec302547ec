// IZPTextResultView: what the text document's result output reads from the coordinator of
// the window showing it: the live texts of its viewers and the conflict groups with their
// resolution and their lines in the result view. The text coordinator implements it; a
// coordinator without it is treated as absent by the result output.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// Main thread only; borrowed from the coordinator for one call.
class IZPTextResultView
{
public:
    // One conflict group as the result output needs it.
    struct SConflictGroup
    {
        // The group's resolution state is "unresolved" (ETextConflictState 0).
        bool unresolved = true;
        // The group's lines in the result view: 0-based first line and line count (the low
        // 32 bits of the group's visual span).
        std::int32_t first_line = 0;
        std::int32_t line_count = 0;
    };

    virtual ~IZPTextResultView() = default;

    // Whether the coordinator has a viewer for `role` (0 to 3).
    virtual bool has_viewer(std::int32_t role) const = 0;
    // The number of lines of `role`'s viewer (the last line counted even without a line end).
    virtual std::int32_t get_viewer_line_count(std::int32_t role) const = 0;
    // Lines [first_line, end_line) of `role`'s viewer with their line ends, UTF-8
    // (0-based, half-open; clamped to the viewer's lines).
    virtual ZubDescStr get_viewer_lines(std::int32_t role, std::int32_t first_line,
                                        std::int32_t end_line) const = 0;
    // The group of the engine's conflict `index` (0-based); false when the coordinator has
    // no group for it.
    virtual bool get_conflict_group(std::uint32_t index, SConflictGroup& group) const = 0;
};
