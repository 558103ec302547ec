// The diff controller's application of collected comparison results to its excerpts.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "Zub/zublib/sequence/ChangeListReplacementLimits.h"
#include "Zub/zublib/sequence/NullChangeList.h"
#include "Zub/zublib/sequence/TChangeList.h"

namespace Zub::Differentiation::DynamicText
{

void DiffController::apply_comparison_results()
{
    CZUBList<SCollectedResult> results;
    while (collect_results(results))
    {
        for (auto* node = results.Begin().node(); node; node = node->next)
            apply_collected_result(node->value);
        release_collected_providers();
    }
}

void DiffController::apply_collected_result(SCollectedResult& result)
{
    SAnnotatedTextAssociation* a = result.scope.association;
    const int p = int(result.scope.pair & 0xFFFF);
    if (!a || uint32_t(p) >= files_pairs.nb_elem())
        return;
    bool valid = true;
    // An invalid result has already had its range marked for comparison again.
    check_result_against_edits(*a, p, result.changes, valid);
    if (!valid)
        return;
    const Zub::SRange2<unsigned long long>& range = result.changes.range;
    const int d = files_pairs[uint32_t(p)].dependent_index;
    if (d >= 0 && size_t(d) < a->dependent_excerpts.size() && a->dependent_excerpts[size_t(d)])
    {
        // The dependent excerpt's changes the result details are settled.
        SDependentDiffExcerpt& dependent = *a->dependent_excerpts[size_t(d)];
        ChangeListPtr& changes = get_dependent_changes(*a, d, p);
        Seq::TChangeList& list = own_changes(changes);
        uint32_t first = list.nb_elem(), last = 0;
        // Only the changes from the first one starting at the range's start on side 0 can lie
        // inside it (a scan of the whole list per result would make detailing quadratic).
        uint32_t lo = 0, hi = list.nb_elem();
        while (lo < hi)
        {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (list[mid].start[0] < range.start[0])
                lo = mid + 1;
            else
                hi = mid;
        }
        for (uint32_t i = lo; i < list.nb_elem(); ++i)
        {
            Seq::SChange c = list[i];
            if (c.start[0] > range.end[0])
                break;
            if (!c.needs_details() || c.start[1] < range.start[1] || c.end[0] > range.end[0] ||
                c.end[1] > range.end[1])
                continue;
            c.set_needs_details(false);
            list.set_at(i, c);
            first = i < first ? i : first;
            last = i + 1;
        }
        if (last > first)
            update_status_for_edit(dependent.statuses, changes, 0, first, last - first,
                                   last - first, false);
    }
    Seq::IChangeList::SReplacement edit;
    apply_result(*a, p, range, result.changes.changes, edit);
}

void DiffController::apply_result(SAnnotatedTextAssociation& a, int files_pair,
                                  const Zub::SRange2<unsigned long long>& range,
                                  CombStorage<Seq::SChange>& changes,
                                  Seq::IChangeList::SReplacement& edit)
{
    edit = Seq::IChangeList::SReplacement();
    SBuiltInDiffExcerpt& excerpt = *a.built_in_excerpts[size_t(files_pair)];
    const Zub::SRange2<unsigned long long> pair_range = get_pair_range(a, files_pair);
    ChangeListPtr& list = get_changes_at_origin(excerpt.changes, pair_range.start);
    // A running comparison or a reader may hold the list: it keeps the old changes.
    own_changes(list).splice(range, changes, edit);
    resynchronize_excerpt(excerpt.statuses, list, excerpt.breakpoints, pair_range.start, range,
                          edit.first, edit.removed, edit.inserted, false);
    if (edit.removed == 0 && edit.inserted == 0)
        return;
    CombStorage<SNewDifferencesEvent> events;
    append_event(events, a, files_pair, edit, range, -1, nullptr);
    dispatch_new_differences(events);
    da_reactivate_demands(files_pair, range);
}

void DiffController::impose_differentiation_master(SAnnotatedTextAssociation& a, int files_pair,
                                                   const Zub::SRange2<unsigned long long>& range,
                                                   CombStorage<Seq::SChange>& changes,
                                                   Seq::IChangeList::SReplacement& edit)
{
    edit = Seq::IChangeList::SReplacement();
    const int d = files_pairs[uint32_t(files_pair)].dependent_index;
    if (d < 0)
        throw ZubError(1003, "pair without master in impose_differentiation_master");
    SDependentDiffExcerpt& dependent = *a.dependent_excerpts[size_t(d)];
    const Zub::SPoint2<unsigned long long> origin = get_pair_range(a, files_pair).start;
    ChangeListPtr& list = get_changes_at_origin(dependent.changes, origin);
    Seq::TChangeList& own = own_changes(list);
    const uint32_t imposed_count = changes.nb_elem();
    own.splice(range, changes, edit);
    // A dependent excerpt keeps no breakpoints of its own.
    const Breakpoints none;
    resynchronize_excerpt(dependent.statuses, list, none, origin, range, edit.first,
                          edit.removed, edit.inserted, false);
    if (edit.removed == 0 && edit.inserted == 0)
        return;

    const ChangeListPtr& master_changes = a.built_in_excerpts[size_t(files_pair)]->changes;
    const Seq::IChangeListConst& built_in =
        master_changes ? static_cast<const Seq::IChangeListConst&>(*get_pair_changes(a, files_pair))
                       : Seq::NullChangeList::instance();
    // The built-in changes over the range are replaced as a whole, so the result holds every
    // imposed change of the range, not only those the splice found different: the splice
    // kept the equal ones before and after its edit, inside the range.
    uint32_t lo = edit.first;
    while (lo > 0 && edit.first + edit.inserted - lo < imposed_count &&
           own[lo - 1].start[0] >= range.start[0] && own[lo - 1].start[1] >= range.start[1])
        --lo;
    const uint32_t hi = lo + imposed_count;
    CombStorage<Seq::SChange> result;
    for (uint32_t i = lo; i < hi && i < own.nb_elem(); ++i)
    {
        Seq::SChange c = own[i];
        unsigned long first = 0, last = 0;
        if (c.needs_details() && find_replacement_limits(built_in, c, first, last, 0))
        {
            for (unsigned long j = first; j < last; ++j)
                result.push(built_in[j]);
            c.set_needs_details(false);
            own.set_at(i, c);
            continue;
        }
        result.push(c);
    }
    // The settled changes lie within the inserted span, which the edit already covers.
    update_status_for_edit(dependent.statuses, list, 0, edit.first, edit.inserted, edit.inserted,
                           false);
    Seq::IChangeList::SReplacement built_in_edit;
    apply_result(a, files_pair, range, result, built_in_edit);
    cancel_range_comparisons(a, files_pair, 0);
}

int DiffController::cancel_providers(
    const std::function<bool(const ComparisonTasksProvider&)>& concerned)
{
    ZubSmartPtr<SpaceEndSignaler> ended(new SpaceEndSignaler(0, 0));
    CZUBList<ProvidersList::Node*> cancelled;
    for (auto* node = comparison_providers.Begin().node(); node; node = node->next)
    {
        if (!concerned(*node->value))
            continue;
        stop_provider(node->value, *ended);
        cancelled.AddTail(node);
    }
    // Their tasks have ended before the providers go.
    wait_for_stopped(*ended, cancelled.Count());
    for (auto it = cancelled.Begin(); it != cancelled.End(); ++it)
        remove_provider(*it);
    return cancelled.Count();
}

void DiffController::cancel_range_comparisons(SAnnotatedTextAssociation& a, int files_pair,
                                              int32_t status_index)
{
    const int cancelled = cancel_providers(
        [&](const ComparisonTasksProvider& provider)
        {
            const SComparisonScope& scope = provider.scope;
            return scope.association == &a && int(scope.pair & 0xFFFF) == files_pair &&
                   scope.status_index == status_index;
        });
    if (cancelled == 0)
        return;
    const Zub::SRange2<unsigned long long> range(
        get_breakpoint_positions(a, files_pair, status_index - 1),
        get_breakpoint_positions(a, files_pair, status_index));
    da_reactivate_demands(files_pair, range);
}

} // namespace Zub::Differentiation::DynamicText
