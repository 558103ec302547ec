// ZubLCSDiff: the comparison's sequence of stages, the edit script and the change-list
// helpers. The stages live in ZubLCSDiffPrepare.cpp (classes and discarding),
// ZubLCSDiffSearch.cpp (the middle-snake search) and ZubLCSDiffShift.cpp (sliding and
// trimming the runs of changes).
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"

#include <new>
#include <utility>

// Run on both sides before and after a comparison, so the per-line arrays do not stay allocated
// between successful calls.
void ZubLCSDiff::SSideInfo::clear()
{
    equivs.empty();
    changed.allocate(0);
    real_indexes.allocate(0);
    undiscarded.allocate(0);
}

namespace
{
void append_change(CombStorage<ZubLCSDiff::SChange>& output, int32_t inserted, int32_t deleted,
                   int32_t line0, int32_t line1)
{
    ZubLCSDiff::SChange* change = output.new_top();
    if (!change)
        throw ZubError(1024, "in ZubLCSDiff::build_edit_script");
    *change = ZubLCSDiff::SChange{inserted, deleted, line0, line1, 0};
}

// `compute_difference` turns this into return code 1003; a direct caller of `build_edit_script`
// gets the exception itself.
[[noreturn]] void inconsistent_flags()
{
    throw ZubError(1003, "in ZubLCSDiff::build_edit_script");
}
} // namespace

// Returns 0, `work_limit_reached` (with a usable but coarse `output`) or an error code. After an
// error code `output` must not be used: it may hold old or partial changes.
int ZubLCSDiff::compute_difference(Input& left, Input& right, CombStorage<SChange>& output,
                                   ZubRunnableBreaker* breaker, const SComputeOptions* options)
{
    // A call that ended with an error returned without clearing the sides, so they are emptied
    // here as well.
    m_sides[0].clear();
    m_sides[1].clear();
    bool stopped = false;
    try
    {
        compute_input_infos(left, right, breaker);
        discard_unrelevant_objects(options);

        const uint32_t k0 = m_sides[0].undiscarded.nb_elem();
        const uint32_t k1 = m_sides[1].undiscarded.nb_elem();
        // k0 + k1 + 3 fits in 31 bits: the line counts were checked while hashing.
        const uint32_t diagonals = k0 + k1 + 3;
        if (!m_forward_diagonals.allocate(diagonals) || !m_backward_diagonals.allocate(diagonals))
            throw ZubError(1024, "while computing difference (allocating diagonals arrays)");
        // The pointers are set inside the arrays so that they can be indexed by negative
        // diagonals, from -(k1 + 1) to k0 + 1. With k0 = 3 and k1 = 2 there are 8 entries, the
        // pointer stands at entry 3 and the valid indexes are -3 to 4.
        m_fd = m_forward_diagonals.data() + k1 + 1;
        m_bd = m_backward_diagonals.data() + k1 + 1;
        // Borrowed from the sides, so these are valid only until the sides are cleared; they are
        // set to null at the end.
        m_xv = m_sides[0].undiscarded.data();
        m_yv = m_sides[1].undiscarded.data();
        m_too_expensive = get_too_expensive(k0 + k1);
        m_work = 0;
        m_work_limit = options ? options->work_limit : 0;

        try
        {
            // The search covers only the lines that survived discarding, hence k0 and k1 instead
            // of the full line counts.
            compare_matching_sequences(0, int32_t(k0), 0, int32_t(k1), false);
        }
        catch (const SWorkLimitReached&)
        {
            // Caught in an inner block so that the fallback below still runs under the outer
            // handlers, as `append_change` may throw.
            stopped = true;
        }
        if (stopped)
        {
            // The unfinished search is dropped and everything is reported as replaced: 5 left and
            // 7 right lines give one change with 7 inserted, 5 deleted, starting at 0 and 0. Two
            // empty inputs give no change.
            output.set_nb_elem(0);
            const int32_t n0 = int32_t(m_sides[0].line_count());
            const int32_t n1 = int32_t(m_sides[1].line_count());
            if (n0 != 0 || n1 != 0)
                append_change(output, n1, n0, 0, 0);
        }
        else
        {
            // Has to come before the script is built, because it moves the flagged runs that the
            // script is read from.
            shift_boundaries(left, right, options);
            build_edit_script(m_sides[0].changed_lines(), m_sides[1].changed_lines(),
                              int32_t(m_sides[0].line_count()),
                              int32_t(m_sides[1].line_count()), output,
                              options && options->forward_order);
        }
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        return 1024;
    }
    m_sides[0].clear();
    m_sides[1].clear();
    m_xv = m_yv = nullptr;
    m_fd = m_bd = nullptr;
    return stopped ? work_limit_reached : 0;
}

void ZubLCSDiff::build_edit_script(const bool* changed0, const bool* changed1, int32_t len0,
                                   int32_t len1, CombStorage<SChange>& output, bool forward)
{
    output.set_nb_elem(0);
    if (forward)
    {
        int32_t i0 = 0, i1 = 0;
        while (i0 < len0 || i1 < len1)
        {
            if ((i0 < len0 && changed0[i0]) || (i1 < len1 && changed1[i1]))
            {
                const int32_t l0 = i0, l1 = i1;
                while (i0 < len0 && changed0[i0])
                    ++i0;
                while (i1 < len1 && changed1[i1])
                    ++i1;
                append_change(output, i1 - l1, i0 - l0, l0, l1);
            }
            else
            {
                // An unchanged line on one side needs one on the other.
                if (i0 >= len0 || i1 >= len1)
                    inconsistent_flags();
                ++i0;
                ++i1;
            }
        }
        return;
    }
    // Walking from the end puts the last change first in the list. The indexes have moved down to
    // the start of the run when it is appended, so `line0` and `line1` mean the same as in forward
    // order.
    int32_t i0 = len0, i1 = len1;
    while (i0 > 0 || i1 > 0)
    {
        if ((i0 > 0 && changed0[i0 - 1]) || (i1 > 0 && changed1[i1 - 1]))
        {
            const int32_t l0 = i0, l1 = i1;
            while (i0 > 0 && changed0[i0 - 1])
                --i0;
            while (i1 > 0 && changed1[i1 - 1])
                --i1;
            append_change(output, l1 - i1, l0 - i0, i0, i1);
            // A run that reaches the start of both sides has no unchanged pair before it; going on
            // would raise the inconsistency error.
            if (i0 == 0 && i1 == 0)
                break;
        }
        // Lines i0 - 1 and i1 - 1 are unchanged and match each other.
        if (i0 == 0 || i1 == 0)
            inconsistent_flags();
        --i0;
        --i1;
    }
}

bool ZubLCSDiff::get_change_list_order(const CombStorage<SChange>& list, int& order)
{
    if (list.nb_elem() < 2)
    {
        order = 1;
        return false;
    }
    // Two neighbouring changes of a built script have at least one unchanged pair between them, so
    // their `line0` values differ and the first two settle the order.
    order = list[0].line0 < list[1].line0 ? 1 : -1;
    return true;
}

// `flag` is compared with the masked bit, so passing `ignored_flag` asks whether all changes in
// [from, to) are ignored and passing 0 whether none is. An empty range answers true.
bool ZubLCSDiff::are_all_changes_ignored(const CombStorage<SChange>& list, uint32_t from,
                                         uint32_t to, uint32_t flag)
{
    if (to > list.nb_elem())
        to = list.nb_elem();
    for (uint32_t i = from; i < to; ++i)
        if ((list[i].flags & SChange::ignored_flag) != flag)
            return false;
    return true;
}

// Turns the script from left to right into the one from right to left: 2 inserted, 0 deleted at 5
// and 7 becomes 0 inserted, 2 deleted at 7 and 5. Flags and list order stay.
void ZubLCSDiff::swap_change_sides(CombStorage<SChange>& list)
{
    const uint32_t n = list.nb_elem();
    for (uint32_t i = 0; i < n; ++i)
    {
        SChange& change = list[i];
        std::swap(change.inserted, change.deleted);
        std::swap(change.line0, change.line1);
    }
}
