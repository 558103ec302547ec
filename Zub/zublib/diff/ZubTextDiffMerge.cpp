// ZubTextDiffMerge: contexts, the two-way comparison, couple 2 on demand, the inputs, the
// plain and inclusive outputs, and the readers of a finished comparison.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubParallelTasks.h"
#include "Zub/zublib/text/EEncoding.h"

#include <utility>

// Compares two texts by line, with optional finer changes inside the lines, and keeps the result
// for later reading. A comparison creates a context for its mode, loads the texts, prepares the
// inputs, computes the changes of couple 2 and builds two sets of outputs from them, in that
// order. Texts, inputs, changes and outputs all live in that one context, which the readers
// consult afterwards. Three sides are provided for; a two-way comparison uses sides 1 and 2 and
// leaves side 0 empty. Codes from 1000 up mean failure, and some failures are thrown as ZubError
// instead.
ZubTextDiffMerge::SInlineChanges&
ZubTextDiffMerge::SInlineChanges::operator=(SInlineChanges&& other) noexcept
{
    if (this != &other)
    {
        inserted = other.inserted;
        deleted = other.deleted;
        line0 = other.line0;
        line1 = other.line1;
        line_change_index = other.line_change_index;
        changes.move_from(other.changes);
    }
    return *this;
}

// Callback for the binary search in `find_inline_changes`, so a list must be in ascending order of
// `line_change_index`. The values are compared, not subtracted, because an unsigned difference
// would never be negative.
int ZubTextDiffMerge::SInlineChanges::compare_line_change_index(const SInlineChanges& a,
                                                                const uint32_t& index, void*)
{
    return a.line_change_index < index ? -1 : a.line_change_index == index ? 0 : 1;
}

void ZubTextDiffMerge::forget_details()
{
    for (auto& details : m_details)
        details.reset();
}

void ZubTextDiffMerge::clear()
{
    forget_details();
    m_context.reset();
    // This pointer does not own anything: it points at the same object as `m_context` in mode 1
    // and would dangle after the reset.
    m_multi_level_context = nullptr;
}

void ZubTextDiffMerge::take_from(ZubTextDiffMerge& other)
{
    // Taking from itself would let `clear` destroy the very context that is to be moved.
    if (&other == this)
        return;
    clear();
    m_mode = other.m_mode;
    for (int k = 0; k < 3; ++k)
        m_details[k] = std::move(other.m_details[k]);
    m_context = std::move(other.m_context);
    // Moving the owning pointer does not move the context object, so the plain pointer stays valid
    // here. `other` must lose its copy, since it no longer owns the object.
    m_multi_level_context = std::exchange(other.m_multi_level_context, nullptr);
}

// Drops any earlier result and creates the context for `mode`. A mode other than 0 or 1 leaves
// `m_context` null and still returns 0; `compute_couple` then reports 1003.
int ZubTextDiffMerge::prepare_context(int mode)
{
    clear();
    m_mode = mode;
    if (mode == 0)
    {
        m_context = std::make_unique<SLCSMergeContext>();
        m_context->lcs.set_thread_count(m_threads);
    }
    else if (mode == 1)
    {
        auto context = std::make_unique<SMultiLevelLCSMergeContext>();
        // Taken while the type is still the derived one; afterwards `m_context` holds the object
        // through its base type.
        m_multi_level_context = context.get();
        m_context = std::move(context);
    }
    return 0;
}

// Breaks `count` texts into the sides from `first_side` on. The caller must have a context, as it
// is used here without a test.
int ZubTextDiffMerge::set_texts(const ZubDescStr* const* texts, int first_side, int count,
                                 ZubRunnableBreaker* breaker)
{
    // Below this many code units in all, a thread costs more than it saves.
    constexpr std::uint64_t parallel_units = 1u << 20;
    SLCSMergeContext& c = *m_context;
    std::uint64_t total = 0;
    for (int k = 0; k < count; ++k)
        total += texts[k]->get_length();
    // Each task writes only its own element of `c.texts`, so the tasks need no lock between them.
    auto break_text = [&](std::uint32_t k, ZubRunnableBreaker*) -> int
    { return c.texts[first_side + int(k)].set_text(*texts[k]).code(); };
    if (m_threads <= 1 || total < parallel_units)
    {
        for (int k = 0; k < count; ++k)
            if (const int code = break_text(std::uint32_t(k), breaker); code >= 1000)
                return code;
        return 0;
    }
    const ZubDescriptiveError outcome =
        Zub::run_parallel_tasks(std::uint32_t(count), m_threads, break_text, breaker);
    return outcome.code() >= 1000 ? outcome.as_error().code() : 0;
}

int ZubTextDiffMerge::realize_diff(const ZubDescStr& left, const ZubDescStr& right, int mode,
                                   const SLCSTextDiffOptions& line_options,
                                   ZubRunnableBreaker* breaker,
                                   const ZubSmartPtr<SAddendum>& addendum,
                                   const ZubSmartPtr<SFileAddendum>& left_file,
                                   const ZubSmartPtr<SFileAddendum>& right_file)
{
    int code = prepare_context(mode);
    if (code >= 1000)
        return code;
    // A null context is not reported here but by `compute_couple` below, which returns 1003 for
    // it.
    if (m_context)
    {
        SLCSMergeContext& c = *m_context;
        c.kind = 2;
        c.line_options = line_options;
        c.addenda[2] = addendum;
        c.file_addenda[1] = left_file;
        c.file_addenda[2] = right_file;
        const ZubDescStr* const texts[2] = {&left, &right};
        // The texts must be set before `prepare_inputs`, which hands them to the inputs and reads
        // their token counts.
        if ((code = set_texts(texts, 1, 2, breaker)) >= 1000)
            return code;
        prepare_inputs(2);
    }
    code = compute_couple(2, breaker);
    if (code >= 1000)
        return code;
    // Both outputs are built from the computed changes, so these steps come last. Their failures
    // leave as a thrown ZubError, while those of the comparison come back as a code.
    mark_ignored_changes();
    build_outputs();
    build_inclusive_outputs();
    return 0;
}

int ZubTextDiffMerge::compute_couple(int couple, ZubRunnableBreaker* breaker)
{
    if (!m_context)
        return 1003;
    SLCSMergeContext& c = *m_context;
    // Only couple 2 is computed on demand, and only once per context; other couples return 0
    // without any work.
    if (couple != 2 || c.left_right_computed)
        return 0;
    int code;
    if (m_mode == 0)
    {
        // An addendum that is missing or of another type gives a null pointer, and no options are
        // passed on.
        auto* addendum = dynamic_cast<SLCSAddendum*>(c.addenda[2].pointer());
        code = c.lcs.compute_difference(c.inputs[1], c.inputs[2], c.changes[2], breaker,
                                        addendum ? &addendum->options : nullptr);
    }
    else
        code = differentiate_couple(2, breaker, m_deferred_refinement);
    if (code >= 1000)
        return code;
    // Set only after success, so a comparison that failed or was broken off can be run again.
    c.left_right_computed = true;
    return 0;
}

// Compares the two sides of a couple on several levels, or only by lines when `lines_only` is set
// and may be honoured. It needs the context of mode 1, whose pointer it uses without a test.
int ZubTextDiffMerge::differentiate_couple(int couple, ZubRunnableBreaker* breaker,
                                           bool lines_only)
{
    static const int sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    SLCSMergeContext& c = *m_context;
    const int a = sides[couple][0], b = sides[couple][1];
    const auto* addendum = dynamic_cast<const SMultiLevelAddendum*>(c.addenda[couple].pointer());
    // An addendum with `level_enabled[0]` off overrides `lines_only`, and the full comparison is
    // made at once.
    const bool deferred = lines_only && (!addendum || addendum->level_enabled[0]);
    // A refinement of computed line changes leaves them as they are: they come out the same.
    const bool refining = m_multi_level_context->inline_pending[couple] && !deferred;
    // Takes the line changes of a refinement, which are thrown away on return. The stored ones are
    // passed as the last argument and stay in place, so results already built from them still
    // match.
    CombStorage<ZubLCSDiff::SChange> scratch;
    const int code = multi_level_differentiate(
        c.texts[a], c.texts[b], addendum, c.line_options, c.file_addenda[a].pointer(),
        c.file_addenda[b].pointer(), breaker, refining ? scratch : c.changes[couple],
        m_multi_level_context->inline_changes[couple], deferred,
        refining ? &c.changes[couple] : nullptr);
    // A deferred run leaves the couple pending and a full run clears it. After a failure the old
    // value stands, so a failed refinement can be repeated.
    if (code < 1000)
        m_multi_level_context->inline_pending[couple] = deferred;
    return code;
}

// Adds the inline changes that a deferred comparison left out. A couple out of range, one not
// pending or a context without levels is no error: there is nothing to do and 0 is returned.
int ZubTextDiffMerge::refine_couple(int couple, ZubRunnableBreaker* breaker)
{
    if (!m_multi_level_context || couple < 0 || couple > 2 ||
        !m_multi_level_context->inline_pending[couple])
        return 0;
    return differentiate_couple(couple, breaker, false);
}

int ZubTextDiffMerge::refine_couples(ZubRunnableBreaker* breaker)
{
    // Stops at the first failure. Couples refined before it are no longer pending, so another call
    // skips them and resumes at the failed one.
    for (int couple = 0; couple < 3; ++couple)
        if (const int code = refine_couple(couple, breaker); code >= 1000)
            return code;
    return 0;
}

int ZubTextDiffMerge::prepare_inputs(int side_count)
{
    if (!m_context)
        return 1003;
    SLCSMergeContext& c = *m_context;
    // The sides used are the last ones: a count of 2 gives sides 1 and 2, a count of 3 gives 0, 1
    // and 2.
    for (int side = 3 - side_count; side < 3; ++side)
    {
        ZubLCSTextArrayInput& input = c.inputs[side];
        input.comparator = ZubSmartPtr<ZubLCSTextArrayInput::Comparator>(
            new ZubLineComparator(c.line_options.line_options));
        input.side_options = STextDiffSideOptions();
        load_side_options(c.file_addenda[side].pointer(), input.side_options);
        if (!c.file_addenda[side])
            input.side_options.prepare();
        const int code = input.set_array(&c.texts[side], false, false);
        if (code >= 1000)
            return code;
        // Kept for `build_side_output`, which is given the token counts of sides 1 and 2 beside
        // the changes.
        c.token_counts[side] = c.texts[side].get_token_count();
    }
    return 0;
}

namespace
{
void throw_on_failure(int code)
{
    if (code >= 1000)
        throw ZubError(code);
}
} // namespace

void ZubTextDiffMerge::build_outputs()
{
    if (!m_context)
        return;
    SLCSMergeContext& c = *m_context;
    // The source side is counted from 1 in the options but from 0 in the call, hence the
    // subtraction: side 2 becomes 1.
    if (c.kind == 2)
        throw_on_failure(ZubLCSDiff::build_side_output(
            c.changes[2], int32_t(c.token_counts[1]), int32_t(c.token_counts[2]), c.outputs,
            c.line_options.equivalent_texts_source_side2 - 1, false, false, 0, &c.conflicts,
            false, -1));
    else if (c.kind == 3)
    {
        // Couples 0 and 1 are the pairs (0, 1) and (0, 2), so both lists of changes are relative
        // to side 0. Couple 2 takes no part in the merge.
        const CombStorage<ZubLCSDiff::SChange>* lists[2] = {&c.changes[0], &c.changes[1]};
        ZubLCSDiff::Input* const inputs[3] = {&c.inputs[0], &c.inputs[1], &c.inputs[2]};
        throw_on_failure(ZubLCSDiff::compute_3ways_merge(
            lists, inputs, c.outputs, c.conflicts, c.line_options.equivalent_texts_source_side3,
            c.line_options.security_space, false, 0, nullptr, 43));
    }
}

// Works from the same changes as `build_outputs` but with other arguments, and writes to outputs
// and conflicts of its own, so the plain results stay as they are.
void ZubTextDiffMerge::build_inclusive_outputs()
{
    if (!m_context)
        return;
    SLCSMergeContext& c = *m_context;
    if (c.kind == 2)
        throw_on_failure(ZubLCSDiff::build_side_output(
            c.changes[2], int32_t(c.token_counts[1]), int32_t(c.token_counts[2]),
            c.inclusive_outputs, c.line_options.equivalent_texts_source_side2 - 1, true, true,
            27, &c.inclusive_conflicts, false, -1));
    else if (c.kind == 3)
    {
        const CombStorage<ZubLCSDiff::SChange>* lists[2] = {&c.changes[0], &c.changes[1]};
        ZubLCSDiff::Input* const inputs[3] = {&c.inputs[0], &c.inputs[1], &c.inputs[2]};
        const int32_t order[3] = {1, 0, 2};
        throw_on_failure(ZubLCSDiff::compute_3ways_merge(
            lists, inputs, c.inclusive_outputs, c.inclusive_conflicts,
            c.line_options.equivalent_texts_source_side3, c.line_options.security_space, false,
            3, order, 43));
    }
}

// Returns the position in the couple's inline list, not the line change index itself, or -1 when
// that line change has no entry or the context has no levels.
int32_t ZubTextDiffMerge::find_inline_changes(int couple, uint32_t line_change_index) const
{
    if (!m_multi_level_context || couple < 0 || couple > 2)
        return -1;
    const InlineList& list = m_multi_level_context->inline_changes[couple];
    unsigned long index = 0;
    if (!list.binary_search(index, line_change_index, &SInlineChanges::compare_line_change_index,
                            nullptr))
        return -1;
    return int32_t(index);
}

void ZubTextDiffMerge::get_couple_range(int couple, const ZubLCSDiff::SConflict& block,
                                        ZubLCSDiff::SChange& range) const
{
    static const int sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    if (couple < 0 || couple > 2)
        throw ZubError(1003, "in ZubTextDiffMerge::get_couple_range");
    int a = sides[couple][0], b = sides[couple][1];
    // A two-way block has its sides at 0 and 1, so couple 2 moves from (1, 2) to (0, 1). Couples 0
    // and 1 would get -1 for their first side and are refused below.
    if (m_context && m_context->kind == 2)
    {
        --a;
        --b;
    }
    if (a < 0)
        throw ZubError(1003, "in ZubTextDiffMerge::get_couple_range");
    // Ends are exclusive, so a length is end minus start. A block with starts 10 and 12 and ends
    // 13 and 12 gives 3 deleted lines at 10 and 0 inserted at 12.
    range.line0 = block.start[a];
    range.deleted = block.end[a] - block.start[a];
    range.line1 = block.start[b];
    range.inserted = block.end[b] - block.start[b];
    range.flags = 0;
}

void ZubTextDiffMerge::get_side_text(int side, const ZubLCSDiff::SConflict& block,
                                     ZubDescStr& text, int escaping) const
{
    if (!m_context || side < 0 || side > 2)
        throw ZubError(1003, "in ZubTextDiffMerge::get_side_text");
    // The block is indexed by `slot` but the texts by `side`: in a two-way comparison side 1 is
    // read from slot 0 of the block and from `texts[1]`. Side 0 has no slot there and is refused.
    const int slot = m_context->kind == 2 ? side - 1 : side;
    if (slot < 0)
        throw ZubError(1003, "in ZubTextDiffMerge::get_side_text");
    ZubTextArray::UsageCtxt cursor;
    m_context->texts[side].get_tokens_text(cursor, uint32_t(block.start[slot]),
                                           uint32_t(block.end[slot] - block.start[slot]), text);
    text = escape_for_html(escaping, text);
}

ZubDescStr ZubTextDiffMerge::escape_for_html(int escaping, const ZubDescStr& text)
{
    // Only the value 1 asks for escaping; any other returns the text as it is.
    if (escaping != 1)
        return text;
    const uint64_t ampersands = text.count("&", 1, ZubEnc::us_ascii);
    const uint64_t less_thans = text.count("<", 1, ZubEnc::us_ascii);
    if (ampersands == 0 && less_thans == 0)
        return text;
    // Sized once for both replacements.
    ZubDescStr out;
    // An ampersand grows by 4 units and a less-than sign by 3, so "a<b&c" needs 5 + 4 + 3 = 12.
    // The ampersands must be replaced first, or the one in each new "&lt;" would be escaped again.
    if (!out.reserve(text.get_length() + 4 * ampersands + 3 * less_thans, text.get_encoding()) ||
        !out.concatc(text) || !out.replace("&", 1, ZubEnc::us_ascii, "&amp;", 5, ZubEnc::us_ascii) ||
        !out.replace("<", 1, ZubEnc::us_ascii, "&lt;", 4, ZubEnc::us_ascii))
        throw ZubError(1024, "in ZubTextDiffMerge::escape_for_html");
    return out;
}

// Gives up the texts but keeps the context with its changes, conflicts and outputs. Ranges can
// still be read afterwards, while `get_side_text` no longer has the text to draw on.
void ZubTextDiffMerge::release_texts()
{
    if (!m_context || (m_mode != 0 && m_mode != 1))
        return;
    forget_details();
    for (ZubTextArray& text : m_context->texts)
        text.clear();
}
