// The diff controller's application of collected comparison results to its excerpts.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "Zub/zublib/sequence/TChangeList.h"

namespace Zub::Differentiation::DynamicText
{

void DiffController::apply_comparison_results()
{
    CZUBList<SCollectedResult> results;
    while (collect_results(results))
        for (auto* node = results.Begin().node(); node; node = node->next)
            apply_collected_result(node->value);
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
        for (uint32_t i = 0; i < list.nb_elem(); ++i)
        {
            Seq::SChange c = list[i];
            if (!c.needs_details() || c.start[0] < range.start[0] || c.start[1] < range.start[1] ||
                c.end[0] > range.end[0] || c.end[1] > range.end[1])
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

} // namespace Zub::Differentiation::DynamicText
