// ZubMaskList: an ordered list of file masks ("*.txt", "src/*.c", "src///*.h") compiled
// lazily into one regular-expression alternation.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubRegularExpression.h"

#include <cstdint>

// Mask syntax: "*" any run of characters other than a separator, "?" one such character,
// "/" and "\" either separator, "///" any number of whole folder levels (none included),
// "." and "+" literal; every other character passes into the expression unchanged, so
// classes and groups of the expression syntax can be written in a mask. A verbatim list
// holds expressions already and joins them unchanged.
//
// State: every change marks the list dirty; `matches` compiles a dirty list first, and a
// successful compile makes it clean. A new list has no masks, comparison mode 0, is not
// anchored, not verbatim and not dirty, and its expression was never compiled (matching
// it before any change raises 1007, as searching an uncompiled expression does).
//
// Callers test that the list is not empty before matching: an empty list builds an empty
// expression, which matches every text.
//
// Threads: no locking; `matches` may compile, so one list is used by one thread at a time.
class ZubMaskList
{
public:
    ZubMaskList() = default;

    // 0 case-sensitive; 1 and 2 case-insensitive; 3 the platform's file-name mode (0 here);
    // any other value compiles case-sensitive. Marks the list dirty.
    void set_comparison_mode(int mode);
    // The expression must cover the whole tested text. Marks the list dirty.
    void set_anchored(bool anchored);
    // The masks are expressions already. Marks the list dirty.
    void set_verbatim(bool verbatim);
    // Removes every mask; marks the list dirty.
    void clear();
    // Appends a copy of `mask` (any encoding); marks the list dirty.
    void add(const ZubDescStr& mask);

    const CZUBList<ZubDescStr>& masks() const { return m_masks; }
    bool is_empty() const { return m_masks.is_empty(); }
    int comparison_mode() const { return m_comparison_mode; }
    bool is_anchored() const { return m_anchored; }
    bool is_verbatim() const { return m_verbatim != 0; }
    bool is_dirty() const { return m_dirty; }

    // The expression of one wildcard mask, in the mask's encoding: the replacements "\" by
    // "/", "+" by "\+", "*" by "?*", "///" by "((/?+)*/|^(?+/)*)", "/" by "[\\/]", "?" by
    // "[^\\/]" and "." by "\.", each over the whole text, in that order. Throws ZubError
    // 1024 when memory runs out.
    static ZubDescStr mask_to_expression(const ZubDescStr& mask);
    // Empty for an empty list; else every mask (converted unless verbatim) joined with "|",
    // wrapped in "^(" and ")$" when anchored. In the masks' encoding when they share one,
    // else in UTF-8. Throws ZubError 1024 when memory runs out, and a conversion's code
    // (1000 or more) when a mask cannot be converted to UTF-8.
    ZubDescStr build_expression() const;
    // Builds and compiles the expression (case-insensitive for modes 1 and 2, never
    // multi-line, so "^" and "$" match only at the ends of the text). 0 makes the list
    // clean; a failure (1000 or more, the compiler's code with the thread's description
    // pending) leaves it dirty and the previous expression in place.
    ZubError compile();
    // True when the expression finds a match anywhere in `text` (whole-text matching comes
    // from the anchoring). Compiles a dirty list first and throws the failure's ZubError;
    // the list then stays dirty, so each later call tries again. Search errors are thrown
    // as by Zub::RegularExpression::search.
    bool matches(const ZubDescStr& text);

private:
    CZUBList<ZubDescStr> m_masks;
    std::int32_t m_comparison_mode = 0;
    bool m_anchored = false;
    // Used as a boolean.
    std::int32_t m_verbatim = 0;
    Zub::RegularExpression m_expression;
    bool m_dirty = false;
};
