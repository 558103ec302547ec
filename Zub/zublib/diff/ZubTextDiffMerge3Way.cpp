// ZubTextDiffMerge three-way merge: couples 0 and 1 against the ancestor, the merge outputs
// and the outcome, and the exchange of two sides of a finished comparison.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubParallelTasks.h"

#include <utility>

namespace
{
void swap_sides(CombStorage<ZubLCSDiff::SChange>& list)
{
    ZubLCSDiff::swap_change_sides(list);
}

// Line counts, line starts and raw changes are turned together, so that a record's offsets still
// belong to the lines it names. `line_change_index` stays, since the record still refines the same
// entry of its couple.
void swap_sides(ZubTextDiffMerge::InlineList& records)
{
    for (uint32_t i = 0; i < records.nb_elem(); ++i)
    {
        ZubTextDiffMerge::SInlineChanges& record = records[i];
        std::swap(record.inserted, record.deleted);
        std::swap(record.line0, record.line1);
        ZubLCSDiff::swap_change_sides(record.changes);
    }
}

template <class T>
void exchange_contents(T& a, T& b)
{
    T temporary;
    temporary.move_from(a);
    a.move_from(b);
    b.move_from(temporary);
}
} // namespace

template <class T>
void fn3WayMergeExchange(int low, int high, T& list0, T& list1, T& list2)
{
    // Exchanging sides 1 and 2: couples 0 and 1 trade lists as they are, since the ancestor stays
    // their first side, and couple 2 keeps its list with the sides turned round.
    if (low != 0)
    {
        exchange_contents(list0, list1);
        swap_sides(list2);
    }
    else if (high == 1)
    {
        // Exchanging sides 0 and 1: couple 1 (0/2) and couple 2 (1/2) trade lists unturned,
        // because side 2 comes second in both.
        exchange_contents(list1, list2);
        swap_sides(list0);
    }
    else
    {
        // Exchanging sides 0 and 2: the old couple 0 (0/1) now relates sides 2 and 1, so its list
        // moves to couple 2, where side 1 comes first and the list must be turned. Couple 2 moves
        // to couple 0 likewise, and couple 1 is turned in place.
        exchange_contents(list0, list2);
        swap_sides(list0);
        swap_sides(list1);
        swap_sides(list2);
    }
}

// The template's body is in this source file and not in the header, so other files can link only
// against the list types instantiated here.
template void fn3WayMergeExchange(int, int, CombStorage<ZubLCSDiff::SChange>&,
                                  CombStorage<ZubLCSDiff::SChange>&,
                                  CombStorage<ZubLCSDiff::SChange>&);
template void fn3WayMergeExchange(int, int, ZubTextDiffMerge::InlineList&,
                                  ZubTextDiffMerge::InlineList&, ZubTextDiffMerge::InlineList&);

int ZubTextDiffMerge::realize_3ways_merge(const ZubDescStr& ancestor, const ZubDescStr& left,
                                          const ZubDescStr& right, int mode,
                                          const SLCSTextDiffOptions& line_options,
                                          ZubRunnableBreaker* breaker,
                                          const ZubSmartPtr<SAddendum>* addenda,
                                          const ZubSmartPtr<SFileAddendum>* file_addenda)
{
    int code = prepare_context(mode);
    if (code >= 1000)
        return code;
    if (!m_context)
        return ZubError(1003, "in ZubTextDiffMerge::realize_3ways_merge");
    SLCSMergeContext& c = *m_context;
    c.kind = 3;
    c.line_options = line_options;
    for (int k = 0; k < 3; ++k)
    {
        if (addenda)
            c.addenda[k] = addenda[k];
        if (file_addenda)
            c.file_addenda[k] = file_addenda[k];
    }
    const ZubDescStr* const texts[3] = {&ancestor, &left, &right};
    if ((code = set_texts(texts, 0, 3, breaker)) >= 1000)
        return code;
    if ((code = prepare_inputs(3)) >= 1000)
        return code;

    if (mode == 0)
    {
        // One engine serves both couples, in turn.
        for (int couple = 0; couple < 2; ++couple)
        {
            auto* addendum = dynamic_cast<SLCSAddendum*>(c.addenda[couple].pointer());
            // Side 0 comes first for both couples, so `deleted` and `line0` count ancestor lines
            // in both lists.
            code = c.lcs.compute_difference(c.inputs[0], c.inputs[couple + 1], c.changes[couple],
                                            breaker, addendum ? &addendum->options : nullptr);
            if (code >= 1000)
                return code;
        }
    }
    else
    {
        // Each couple has engines of its own and only reads the texts: both at once.
        auto compare_couple = [&](std::uint32_t couple, ZubRunnableBreaker* asked) -> int
        {
            return differentiate_couple(int(couple), asked, m_deferred_refinement);
        };
        const ZubDescriptiveError outcome =
            Zub::run_parallel_tasks(2, m_threads, compare_couple, breaker);
        if (outcome.code() >= 1000)
            return outcome.as_error().code();
    }
    mark_ignored_changes();
    build_outputs();
    build_inclusive_outputs();
    // 1088 also passes a `>= 1000` test, yet unlike the earlier returns it comes after the
    // changes, the conflicts and both outputs have been built in the context.
    if (c.conflicts.nb_elem() == 0)
        return 0;
    ZubError::clear_thread_description();
    return 1088;
}

int ZubTextDiffMerge::exchange_sides(int a, int b, ZubRunnableBreaker* breaker)
{
    if (a == b)
        return 0;
    // Deferred records are computed on the sides as they stand, before the exchange.
    int code = compute_couple(2, breaker);
    // Couple 2 has to exist by now, since its list may move to couple 0 or 1. With no records left
    // pending, the `inline_pending` flags need no exchange.
    if (code < 1000)
        code = refine_couples(breaker);
    if (code >= 1000)
        return code;
    const int low = a < b ? a : b, high = a < b ? b : a;
    if (!m_context || low < 0 || high > 2)
        return 0;
    SLCSMergeContext& c = *m_context;
    // The cached whole-text comparisons are kept per couple and describe the sides as they stood
    // before the exchange.
    forget_details();
    ZubTextArray temporary;
    temporary.move_from(c.texts[low]);
    c.texts[low].move_from(c.texts[high]);
    c.texts[high].move_from(temporary);
    // The inputs were set up before the texts moved, so they are set up again before the outputs
    // are rebuilt.
    prepare_inputs(c.kind == 3 ? 3 : 2);
    fn3WayMergeExchange(low, high, c.changes[0], c.changes[1], c.changes[2]);
    if (m_multi_level_context)
        fn3WayMergeExchange(low, high, m_multi_level_context->inline_changes[0],
                            m_multi_level_context->inline_changes[1],
                            m_multi_level_context->inline_changes[2]);
    build_outputs();
    build_inclusive_outputs();
    return 0;
}
