// STextDiffSideOptions: copying, comparing and compiling the filters of one side.
#include "Zub/zublib/diff/STextDiffSideOptions.h"

#include "Zub/zublib/core/ZubRangeString.h"

#include <climits>

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// `ignorable_lines_pattern` builds its line part with `^` and `$`, which have to anchor at each
// line of the text rather than only at its two ends.
constexpr unsigned filter_flags = Zub::RegularExpression::multi_line;
} // namespace

// The compiled members are not in the initializer list, so they start from their defaults: the
// filter counts as not compiled and `no_ignorable_lines` is true.
STextDiffSideOptions::STextDiffSideOptions(const STextDiffSideOptions& other)
    : ignore_lines_matching(other.ignore_lines_matching),
      ignore_lines_covered_by_multiline_pattern(other.ignore_lines_covered_by_multiline_pattern),
      columns_to_ignore(other.columns_to_ignore), lines_filter(other.lines_filter),
      lines_filter_removes(other.lines_filter_removes),
      lines_filter_use_sub_expression(other.lines_filter_use_sub_expression)
{
}

// Leaves the compiled members as they were, so until `prepare` runs they still belong to the
// patterns held before the assignment.
STextDiffSideOptions& STextDiffSideOptions::operator=(const STextDiffSideOptions& other)
{
    if (this != &other)
    {
        ignore_lines_matching = other.ignore_lines_matching;
        ignore_lines_covered_by_multiline_pattern = other.ignore_lines_covered_by_multiline_pattern;
        columns_to_ignore = other.columns_to_ignore;
        lines_filter = other.lines_filter;
        lines_filter_removes = other.lines_filter_removes;
        lines_filter_use_sub_expression = other.lines_filter_use_sub_expression;
    }
    return *this;
}

bool STextDiffSideOptions::operator==(const STextDiffSideOptions& other) const
{
    return ignore_lines_matching.compare(other.ignore_lines_matching) == 0 &&
           ignore_lines_covered_by_multiline_pattern.compare(
               other.ignore_lines_covered_by_multiline_pattern) == 0 &&
           columns_to_ignore.compare(other.columns_to_ignore) == 0 &&
           lines_filter.compare(other.lines_filter) == 0 &&
           lines_filter_removes == other.lines_filter_removes &&
           lines_filter_use_sub_expression == other.lines_filter_use_sub_expression;
}

void STextDiffSideOptions::prepare()
{
    // Cleared first, so that an inactive filter or a failed compile cannot leave the flag of an
    // earlier pattern standing.
    lines_filter_compiled = false;
    if (has_active_lines_filter())
        lines_filter_compiled = compiled_lines_filter.compile(lines_filter, filter_flags) == 0;

    if (columns_to_ignore.get_length() != 0)
    {
        ZubRangeString<int> columns;
        if (columns.parse(columns_to_ignore, utf8(";")) == 0)
        {
            // Open ranges reach the type's limits: clamp to columns 1 to INT_MAX before the
            // conversion to {start, length}, in 64 bits.
            uint32_t count = 0;
            // This pass must count by the same test that the filling loop skips by, because the
            // array gets exactly `count` entries and `k` is not checked against it.
            for (auto it = columns.Begin(); !it.IsEnd(); ++it)
                count += it.Last() >= 1;
            FixedStorageS<SColumnRange> ranges;
            if (ranges.allocate(count))
            {
                uint32_t k = 0;
                for (auto it = columns.Begin(); !it.IsEnd(); ++it)
                {
                    if (it.Last() < 1)
                        continue;
                    // Columns 3 to 5 become {2, 3}. A range from below 1 up to 4 is cut to 1 to 4
                    // and becomes {0, 4}.
                    const int64_t first = it.First() < 1 ? 1 : it.First();
                    const int64_t last = it.Last();
                    ranges[k++] = SColumnRange{int32_t(first - 1), int32_t(last - first + 1)};
                }
                // Reached only after the parse and the allocation both succeeded; otherwise the
                // ranges already in place stay.
                ignored_columns.move_from(ranges);
            }
        }
    }

    no_ignorable_lines = true;
    const bool has_lines = ignore_lines_matching.get_length() != 0;
    const bool has_multi = ignore_lines_covered_by_multiline_pattern.get_length() != 0;
    if (has_lines || has_multi)
    {
        // Both patterns are compiled as one expression, so if either is malformed neither takes
        // effect.
        const ZubDescStr whole =
            ignorable_lines_pattern(ignore_lines_matching, ignore_lines_covered_by_multiline_pattern);
        no_ignorable_lines = ignorable_lines_expression.compile(whole, filter_flags) != 0;
    }
}

ZubDescStr STextDiffSideOptions::ignorable_lines_pattern(const ZubDescStr& line_pattern,
                                                        const ZubDescStr& multi_line_pattern)
{
    // Each user pattern sits in a group of its own, so that an alternation inside it cannot
    // escape the line pattern.
    const bool has_lines = line_pattern.get_length() != 0;
    const bool has_multi = multi_line_pattern.get_length() != 0;
    // With line pattern `a|b` and multi-line pattern `M` the result is
    // `((?:M)|^.*(?:a|b).*$(\r\n|\n|\r)?)+`. The caller makes sure that at least one pattern is
    // not empty, since two empty ones would give `()+`.
    ZubDescStr whole = utf8("(");
    if (has_multi)
        whole = whole + utf8("(?:") + multi_line_pattern + utf8(")");
    if (has_lines && has_multi)
        whole = whole + utf8("|");
    // The line break is part of the match, so the closing `+` can go on at the start of the next
    // line and cover a run of ignorable lines at once. It is optional because the last line may
    // have none.
    if (has_lines)
        whole = whole + utf8("^.*(?:") + line_pattern + utf8(").*$(\\r\\n|\\n|\\r)?");
    return whole + utf8(")+");
}
