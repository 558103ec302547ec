// STextDiffSideOptions: the filters of one side of a text comparison: the parts of every
// line left out of the comparison (character columns, a lines filter) and the patterns of
// ignorable lines, with their compiled forms.
#pragma once

#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubRegularExpression.h"

#include <cstdint>

struct STextDiffSideOptions
{
    // A range of characters of a line: 0-based first character and count.
    struct SColumnRange
    {
        int32_t start = 0;
        int32_t length = 0;
    };

    // Lines holding a match are ignorable lines.
    ZubDescStr ignore_lines_matching;
    // Text covered by a match is ignorable.
    ZubDescStr ignore_lines_covered_by_multiline_pattern;
    // 1-based character columns and ranges separated by ";", removed from every line.
    ZubDescStr columns_to_ignore;
    // Pattern searched in every line.
    ZubDescStr lines_filter;
    // 0: only what the filter matches is compared; 1: what it matches is left out; 2: no
    // lines filter.
    int32_t lines_filter_removes = 2;
    // The filter acts through the sub-expressions of each match instead of the whole match.
    bool lines_filter_use_sub_expression = false;

    // ---- Compiled by `prepare` (not saved, not compared) ----------------------------------
    Zub::RegularExpression compiled_lines_filter;
    bool lines_filter_compiled = false; // false: the filter matches nothing
    FixedStorageS<SColumnRange> ignored_columns; // increasing, disjoint
    Zub::RegularExpression ignorable_lines_expression;
    bool no_ignorable_lines = true;

    STextDiffSideOptions() = default;
    // Copies the six saved members; the copy must be prepared again.
    STextDiffSideOptions(const STextDiffSideOptions& other);
    STextDiffSideOptions& operator=(const STextDiffSideOptions& other);

    // The six saved members compared (strings character for character, case-sensitive).
    bool operator==(const STextDiffSideOptions& other) const;

    // Compiles the members above; call after setting them and before use. Reports nothing:
    // a filter that does not compile matches nothing, a column list that does not parse
    // keeps the previous ranges, unusable ignorable-line patterns set `no_ignorable_lines`.
    void prepare();

    // The expression of ignorable lines: "((?:M)|L)+" with M the multi-line pattern and L
    // "^.*(?:P).*$(\r\n|\n|\r)?" for the line pattern P; a missing pattern leaves out
    // its part and the "|".
    static ZubDescStr ignorable_lines_pattern(const ZubDescStr& line_pattern,
                                              const ZubDescStr& multi_line_pattern);

    // The lines filter takes part (mode 0 or 1 with a pattern).
    bool has_active_lines_filter() const
    {
        return lines_filter_removes != 2 && lines_filter.get_length() != 0;
    }
    uint32_t ignored_column_count() const { return ignored_columns.nb_elem(); }
};
