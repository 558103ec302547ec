// The diff controller's runnable step, the dispatch of pending demands into comparison
// batches, the search of a demand's next work, the description and preparation of the two
// texts a comparison reads, and the synchronous preparation of a pair's texts.
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"
#include "Zub/zublib/sequence/TextFilteredInput.h"
#include "Zub/zublib/sequence/TextImpoverishmentSeqInput.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

namespace Zub::Differentiation::DynamicText
{

namespace
{

using ull = unsigned long long;
using Demand = DiffController::SAnnotatedDemandForDifferences;
using Association = DiffController::SAnnotatedTextAssociation;
using AssociationSide = DiffController::SAnnotatedTextAssociationSide;
using Link = DiffController::SAnnotatedSynchronizationLink;
using SegmentedCoord = DiffController::SegmentedCoord;
using Segmentation = DiffController::Segmentation;

// The wxWidgets class information is tested before the cast, which checks nothing itself. A null
// item and one of another kind both give null.
template <class T>
T* as_kind(SPositionedTextItem* item)
{
    return item && item->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(item) : nullptr;
}

ull position_of(const SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

Association* as_association(STextAssociation* a)
{
    return a && a->IsKindOf(wxCLASSINFO(Association)) ? static_cast<Association*>(a) : nullptr;
}

// The innermost association whose side on file holds the coordinate at i (a side's end
// counts as inside): walking back, the first applicable side or link that names an
// association whose side there starts at or before the coordinate and ends at or after it
// (a side names its own association at its start, its container at its end; a link its
// container). Positions decide, so that the order of coordinates sharing a position does
// not matter. `own` gives a side's association.
template <class Own>
Association* enclosing_at(const Segmentation& segmentation, Segmentation::iterator i, int file,
                          Own&& own)
{
    const ull at = position_of(*i);
    auto holds = [&](const Association* a)
    {
        const AssociationSide* side = a ? a->side(file) : nullptr;
        return side && side->is_applicable() && position_of(side->start) <= at &&
               at <= position_of(side->end);
    };
    // The iterator steps back before it is read, so the coordinate asked about is not examined
    // itself. With a side A from 0 to 100 and B nested in it from 10 to 30, a search at 50 meets
    // B's end first, and its container A holds 50.
    while (i != segmentation.begin())
    {
        --i;
        const SPositionedTextItem::SCoord& x = i->coordinate();
        SPositionedTextItem* owner = x.owner();
        if (!owner || !owner->is_applicable())
            continue;
        const Association* named = nullptr;
        if (auto* side = as_kind<AssociationSide>(owner))
        {
            if (!x.is_end())
                if (Association* a = own(*side); holds(a))
                    return a;
            named = x.is_end() ? side->end_container : side->start_container;
        }
        else if (as_kind<Link>(owner))
            named = as_association(owner->get_container(x, file));
        else
            continue;
        if (holds(named))
            return const_cast<Association*>(named);
    }
    return nullptr;
}

} // namespace

// ---- The step ---------------------------------------------------------------------------

void DiffController::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    if (!started)
        set_active(true);
    ZubRunnableNoBreaker never_stops(true);
    if (!breaker)
        breaker = &never_stops;
    // One step takes in results, launches comparisons and reports in again whether work remains. A
    // threaded caller gets one step for each call; otherwise the loop waits and repeats until
    // nothing is left to wait for or the wait is interrupted.
    for (;;)
    {
        ++step_count;
        apply_comparison_results();
        dispatch_demands();
        again = !demands_by_priority.empty() || !comparison_providers.is_empty();
        // With nothing running no end will be signalled: waiting would never return.
        if (threaded || !again || comparison_providers.is_empty())
            return;
        // An interrupted wait leaves again true, since work is still pending.
        if (!wait_for_comparisons(breaker))
            return;
    }
}

// Turns pending demands into running batches, at most one for a demand in each of two passes. A
// demand's position moves on when its work is launched, cannot be set up or has run out. If only
// the preparation is refused, the position stays and the same work is offered again.
void DiffController::dispatch_demands()
{
    if (!started)
        return;
    prune_providers();
    // While comparisons run, a first pending priority below launch_threshold launches nothing.
    // With none running, this limit does not apply.
    if (!comparison_providers.is_empty() && !demands_by_priority.empty() &&
        (*demands_by_priority.begin())->priority < launch_threshold)
        return;
    // The difference is signed: three pairs with four running batches give -1 and stop here, where
    // an unsigned result would wrap to a huge number. There may be as many batches as pairs.
    long free = long(files_pairs.nb_elem()) - long(comparison_providers.Count());
    if (free <= 0)
        return;
    int32_t threshold = -1000;
    for (int pass = 0; pass < 2 && free > 0; ++pass)
    {
        const bool first_pass = pass == 0;
        for (auto it = demands_by_priority.begin(); it != demands_by_priority.end() && free > 0;)
        {
            Demand& demand = **it;
            if (demand.priority < threshold)
                break;
            // Handling the demand may take it out of the tree.
            const auto next = std::next(it);
            // The first demand handled raises the threshold to its own priority, and the walk
            // breaks at the first lower one. If the tree gives priorities 5, 5, 3, both fives are
            // handled and the 3 waits. The value is kept for the second pass.
            threshold = demand.priority;
            SComparisonScope description;
            SWorkProgress progress;
            if (!find_work(demand, description, &progress))
            {
                note_demand_progress(demand, false, progress.reached);
                it = next;
                continue;
            }
            SPreparedTextEntry records[2];
            ZubSmartPtr<ZubTaskListEndSignaler> dependencies(new ZubRunnableDependencies());
            describe_preparation(description, records);
            if (!preparation_provider->prepare_pair(description, records, *dependencies,
                                                    first_pass))
            {
                // The same work is found again by a later dispatch.
                it = next;
                continue;
            }
            ZubSmartPtr<ComparisonTasksProvider> batch(new ComparisonTasksProvider());
            try
            {
                batch->set_up(this, description, std::move(records[0]), std::move(records[1]),
                              dependencies, ZubRunnable::WeakSignaler(end_signaler.pointer()));
            }
            catch (const ZubError& error)
            {
                // A comparison that cannot be set up is reported; its demand goes on past it.
                add_error(error.code(), ZubError::get_thread_description().message);
                note_demand_progress(demand, true, progress.reached);
                it = next;
                continue;
            }
            set_busy(description, true);
            // The batch is marked busy and listed before it is handed to providers_task, so the
            // controller's own records are complete when it can start to run.
            comparison_providers.AddTail(batch);
            providers_task->add_provider(ZubRunnableProviderTask::ProviderPtr(batch.pointer()));
            --free;
            // The position reached lies past this work, so the second pass looks for the demand's
            // next piece and not for this one again.
            note_demand_progress(demand, true, progress.reached);
            it = next;
        }
    }
}

// ---- Work of a demand -------------------------------------------------------------------

bool DiffController::find_work(SAnnotatedDemandForDifferences& demand,
                               SComparisonScope& description, SWorkProgress* progress)
{
    // Walks the coordinates of the demand's file from its resume position up to and including its
    // end, until one leads to an association with something to compare for the pair. The scope
    // goes to description and the place reached to progress, which dispatch_demands may store as
    // the next resume position.
    SWorkProgress local;
    SWorkProgress& out = progress ? *progress : local;
    out.found = false;
    out.reached = demand.resume_position;
    const SegmentedCoord* from = marker_coordinate(demand.resume_position);
    // A demand whose last search got to its end coordinate has nothing left until
    // reactivate_demand rewinds it.
    if (demand.inactive || !from || from == &demand.end)
        return false;

    description = SComparisonScope();
    description.pair = 0xFFFF;
    description.status_index = -1;

    const int file = demand.file;
    const int p = demand.files_pair;
    if (file < 0 || uint32_t(file) >= files.nb_elem() || p < 0 ||
        uint32_t(p) >= files_pairs.nb_elem())
        return false;
    const SFilesPair& pair = files_pairs[uint32_t(p)];
    const Segmentation& segmentation = files[uint32_t(file)].segmentation;
    Segmentation::iterator i = coordinate_iterator(*from);
    // A tagged marker means that its coordinate was already examined, an untagged one that it is
    // still to be looked at, as for a new or rewound demand.
    if (is_tagged(demand.resume_position))
        ++i;
    const SegmentedCoord* last = from;
    for (; i != segmentation.end(); ++i)
    {
        const SegmentedCoord* c = &*i;
        last = c;
        const bool at_end = c == &demand.end;
        const SCoord& x = c->coordinate();
        SPositionedTextItem* owner = x.owner();
        // There are three ways to an association: a side finds its own through their common
        // identifier, a link gives its container, and the demand's end is placed by the sides and
        // links before it. Other coordinates leave this null and are passed over.
        Association* a = nullptr;
        if (owner && owner->is_applicable() && as_kind<AssociationSide>(owner))
            a = get_association(owner->identifier);
        else if (owner && owner->is_applicable() && as_kind<Link>(owner))
            a = as_association(owner->get_container(x, file));
        else if (at_end)
            a = enclosing_at(segmentation, i, file,
                             [this](const AssociationSide& side)
                             { return get_association(side.identifier); });
        // Each size test stands before the subscript it guards. A pair with a dependent index also
        // needs its dependent excerpt to be there. The scope is asked for last, when these
        // conditions hold.
        if (a && a->has_applicable_side_in_pair(pair.first_file, pair.second_file) &&
            size_t(p) < a->built_in_excerpts.size() && a->built_in_excerpts[size_t(p)] &&
            (pair.dependent_index < 0 ||
             (size_t(pair.dependent_index) < a->dependent_excerpts.size() &&
              a->dependent_excerpts[size_t(pair.dependent_index)])) &&
            get_comparison_scope_at(file, p, *a, c, description))
        {
            out.found = true;
            break;
        }
        if (at_end)
            break;
    }
    // The marker is tagged even when work was found, so the next search starts after this
    // coordinate. If it is the demand's end, the next call returns at once.
    out.reached = tagged_marker(last);
    return out.found;
}

// Fills one record for each file of the pair, in the pair's order, with what prepare_file_text
// needs later: the association, the bounds of the text, the tree of impoverishments and the
// encapsulation code.
void DiffController::describe_preparation(const SComparisonScope& description,
                                          SPreparedTextEntry* records)
{
    Association* a = description.association;
    const int p = int(description.pair & 0xFFFF);
    if (!a || uint32_t(p) >= files_pairs.nb_elem())
        throw ZubError(1003, "bad comparison description in describe_preparation");
    const SFilesPair& pair = files_pairs[uint32_t(p)];
    const Link* link = as_kind<Link>(description.start);
    const int pair_files[2] = {pair.first_file, pair.second_file};
    for (int s = 0; s < 2; ++s)
    {
        const int file = pair_files[s];
        SPreparedTextEntry& record = records[s];
        record.item = a;
        record.range_start = record.range_end = nullptr;
        if (a->has_applicable_side(file))
        {
            Marker bounds[2];
            get_link_neighbourhood(*a, unsigned(p), link, unsigned(file), bounds);
            record.range_start = marker_coordinate(bounds[0]);
            record.range_end = marker_coordinate(bounds[1]);
        }

        CombStorage<SDynTextImpoverishment> asked;
        if (algorithms_controller)
            algorithms_controller->get_impoverishments(*a, file, asked);
        else if (asked.push(SDynTextImpoverishment()) < 0)
            throw ZubError(1024);
        // The closing entry is last, at index n - 1, and stands for the association itself. It
        // ensures that n is at least 1, and it takes entry n - 2 as its first child, or -1 when it
        // stands alone.
        SDynTextImpoverishment closing;
        closing.association = a;
        closing.parent = -1;
        if (asked.push(closing) < 0)
            throw ZubError(1024);

        const uint32_t n = asked.nb_elem();
        record.impoverishments.empty();
        for (uint32_t k = 0; k < n; ++k)
        {
            Seq::STextImpoverishment node;
            node.filter = asked[k].filter;
            if (record.impoverishments.push(node) < 0)
                throw ZubError(1024);
        }
        // Turns parent indexes into first_child and next_sibling links. If entries 0 and 1 both
        // name 2 as parent, 0 becomes its first child and 1 the next sibling of 0. An entry whose
        // parent is negative, out of range or itself is not linked here.
        for (uint32_t k = 0; k + 1 < n; ++k)
        {
            const int32_t parent = asked[k].parent;
            if (parent < 0 || uint32_t(parent) >= n || uint32_t(parent) == k)
                continue;
            // Children in entry order: the new one goes after its last sibling.
            Seq::STextImpoverishment& up = record.impoverishments[uint32_t(parent)];
            if (up.first_child < 0)
                up.first_child = int32_t(k);
            else
            {
                int32_t sibling = up.first_child;
                while (record.impoverishments[uint32_t(sibling)].next_sibling >= 0)
                    sibling = record.impoverishments[uint32_t(sibling)].next_sibling;
                record.impoverishments[uint32_t(sibling)].next_sibling = int32_t(k);
            }
        }
        // The closing entry stands above the entry before it.
        record.impoverishments[n - 1].first_child = n >= 2 ? int32_t(n - 2) : -1;
        for (uint32_t k = 0; k < n; ++k)
        {
            const auto* restricted = static_cast<const Association*>(
                asked[k].association && asked[k].association->IsKindOf(wxCLASSINFO(Association))
                    ? asked[k].association
                    : nullptr);
            if (!restricted)
                continue;
            // Two null bounds ask for the whole side of the association, not only the part being
            // compared. The node is marked as restricted even if no range comes back.
            const SegmentedCoord* const whole[2] = {nullptr, nullptr};
            CombStorage<Zub::SRange1<ull>> ranges;
            collect_own_ranges(file, *restricted, whole, ranges);
            Seq::TextSubset::Ranges list;
            for (uint32_t r = 0; r < ranges.nb_elem(); ++r)
                if (list.push(ranges[r]) < 0)
                    throw ZubError(1024);
            Seq::STextImpoverishment& node = record.impoverishments[k];
            node.restricted = true;
            node.subset.set_ranges(list);
        }
        record.encapsulation_code = a->encapsulation_code;
    }
}

// Gives the text that belongs to the association itself, without that of nested sides, as
// ascending ranges. A side from 0 to 100 with nested sides 10 to 30 and 60 to 70 gives [0, 10),
// [30, 60) and [70, 100). A null bound stands for the side's own end, and a side that is absent or
// not registered gives no range.
void DiffController::collect_own_ranges(int file, const SAnnotatedTextAssociation& association,
                                        const SegmentedCoord* const bounds[2],
                                        CombStorage<Zub::SRange1<ull>>& out) const
{
    out.empty();
    const AssociationSide* side = association.side(file);
    if (!side || !side->start.is_registered() || !side->end.is_registered())
        return;
    const SegmentedCoord* from = bounds[0] ? bounds[0] : &side->start;
    const SegmentedCoord* to = bounds[1] ? bounds[1] : &side->end;
    const ull stop = position_of(*to);
    const Segmentation& segmentation = files[uint32_t(file)].segmentation;
    ull open = position_of(*from);
    // Empty pieces are dropped: two nested sides that touch at 30 leave nothing between them.
    auto close = [&](ull at)
    {
        if (at > open && out.push(Zub::SRange1<ull>(open, at)) < 0)
            throw ZubError(1024);
    };
    Segmentation::iterator i = coordinate_iterator(*from);
    for (++i; i != segmentation.end() && &*i != to; ++i)
    {
        const SCoord& x = i->coordinate();
        const auto* nested = as_kind<AssociationSide>(x.owner());
        if (!nested || nested == side || x.is_end() || !nested->is_applicable() ||
            !nested->end.is_registered())
            continue;
        const ull start = position_of(nested->start), end = position_of(nested->end);
        if (end <= start)
            continue;
        // With stop at 50 and a nested side from 40 to 60, the piece closes at 40. Moving open to
        // stop makes the final close add nothing.
        if (end >= stop)
        {
            // The piece ends inside the nested side: nothing of the association is left.
            close(start < stop ? start : stop);
            open = stop;
            break;
        }
        close(start);
        // After the jump to the nested end, the loop's own increment steps past it, so sides
        // nested deeper inside are not visited.
        open = end;
        // The interior of the nested side is not the association's own text.
        i = coordinate_iterator(nested->end);
    }
    close(stop);
}

// Builds two layers: the impoverished input reads the file's text, and the filtered input reads
// the impoverished one. A layer already in the record is reused, and built is true only when this
// call made the filtered one.
void DiffController::prepare_file_text(int file, SPreparedTextEntry& record,
                                       SFileTextPreparationInformation& file_entry, bool& built)
{
    built = false;
    if (!record.impoverished_input)
    {
        ZubSmartPtr<Seq::TextImpoverishmentSeqInput> input(new Seq::TextImpoverishmentSeqInput());
        std::vector<Seq::STextImpoverishment> nodes;
        nodes.reserve(record.impoverishments.nb_elem());
        for (uint32_t k = 0; k < record.impoverishments.nb_elem(); ++k)
            nodes.push_back(record.impoverishments[k]);
        std::vector<Seq::STextProvidedInput> provided;
        for (uint32_t k = 0; k < record.provided_inputs.nb_elem(); ++k)
            provided.push_back(record.provided_inputs[k]);
        input->set_provided_inputs(nodes, provided);
        input->set_source(get_file_text(file),
                          ZubSmartPtr<Seq::ICoordinateSpace>(base_coordinate_space.pointer()));
        record.impoverished_input = ZubSmartPtr<Seq::TextSeqInput>(input.pointer());
    }
    if (record.filtered_input)
        return;
    // The controller's model serves only as a pattern: create_similar makes the input used here.
    // Without a controller or a model for the code, a plain filtered input takes its place.
    ZubSmartPtr<Seq::TextSeqInput> top;
    if (algorithms_controller)
        if (const ZubSmartPtr<Seq::TextSeqInput> model =
                algorithms_controller->get_input_encapsulation(record.encapsulation_code))
            top = model->create_similar();
    if (!top)
        top = ZubSmartPtr<Seq::TextSeqInput>(new Seq::TextFilteredInput());

    const SegmentedCoord* const bounds[2] = {record.range_start, record.range_end};
    CombStorage<Zub::SRange1<ull>> ranges;
    if (record.item)
        collect_own_ranges(file, *record.item, bounds, ranges);
    Seq::TextSubset::Ranges list;
    for (uint32_t r = 0; r < ranges.nb_elem(); ++r)
        if (list.push(ranges[r]) < 0)
            throw ZubError(1024);
    // The subset is kept in the record because prepare_pair_texts later gives these ranges to its
    // caller.
    record.subset.set_ranges(list);
    top->set_source_input(record.impoverished_input);
    record.filtered_input = top;
    if (record.item)
    {
        // The identifier is passed on as its high and low halves of 32 bits: 0x0000000500000007
        // becomes 5 and 7.
        const ull identifier = record.item->identifier;
        record.impoverished_input->set_restart_points_provider(
            0, get_reparse_points_handler(file, file_entry, uint32_t(identifier >> 32),
                                          uint32_t(identifier)));
    }
    built = true;
}

// Writes the same field that get_container reads for this coordinate, chosen by the second-side
// flag for a link and by the end flag for a side. A coordinate already in that association is left
// as it is; an owner of another kind, or none, is an error.
void DiffController::set_enclosing_association(int file, const SegmentedCoord& coordinate,
                                               SAnnotatedTextAssociation* association, bool)
{
    const SCoord& x = coordinate.coordinate();
    SPositionedTextItem* owner = x.owner();
    if (owner && owner->get_container(x, file) == association &&
        (as_kind<Link>(owner) || as_kind<AssociationSide>(owner)))
        return;
    if (auto* link = as_kind<Link>(owner))
        (x.is_second_side() ? link->second_container : link->first_container) = association;
    else if (auto* side = as_kind<AssociationSide>(owner))
        (x.is_end() ? side->end_container : side->start_container) = association;
    else
        throw ZubError(1003, "unexpected type of object");
}

// ---- Synchronous preparation ------------------------------------------------------------

void DiffController::prepare_pair_texts(SAnnotatedTextAssociation& association, int files_pair,
                                        int range_index, ZubDescStr texts[2],
                                        CombStorage<Zub::SRange1<ull>>* ranges_out,
                                        ZubRunnableBreaker* breaker)
{
    // Prepares the two texts of one range of an excerpt while the caller waits. The range becomes
    // a scope, describe_preparation and prepare_pair work from it as they do for a demand, and the
    // finished inputs are then read into texts.
    if (files_pair < 0 || uint32_t(files_pair) >= files_pairs.nb_elem() ||
        size_t(files_pair) >= association.built_in_excerpts.size() ||
        !association.built_in_excerpts[size_t(files_pair)])
        throw ZubError(1003, "bad files pair in prepare_pair_texts");
    const SBuiltInDiffExcerpt& excerpt = *association.built_in_excerpts[size_t(files_pair)];
    // With n breakpoints there are n + 1 ranges, so n itself is a valid index. For two
    // breakpoints, range 2 starts at breakpoint 1, and range 0 has no breakpoint before it.
    if (range_index < 0 || uint32_t(range_index) > excerpt.breakpoints.nb_elem())
        throw ZubError(1003, "bad range index in prepare_pair_texts");
    SComparisonScope description;
    description.association = &association;
    description.pair = uint32_t(files_pair) & 0xFFFF;
    description.status_index = range_index;
    if (range_index != 0)
        description.start = excerpt.breakpoints[uint32_t(range_index - 1)]->coordinate().owner();

    SPreparedTextEntry records[2];
    ZubSmartPtr<ZubTaskListEndSignaler> tasks(new ZubTaskListEndSignaler());
    describe_preparation(description, records);
    // The tasks already queued, told apart from those this call queues.
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    const int pair_files[2] = {pair.first_file, pair.second_file};
    std::vector<const SPreparationTask*> earlier;
    for (int file : pair_files)
        for (auto it = preparation_provider->files[uint32_t(file)].entries.Begin();
             it != preparation_provider->files[uint32_t(file)].entries.End(); ++it)
            earlier.push_back(it->preparation_task.pointer());
    preparation_provider->prepare_pair(description, records, *tasks, false);
    using Done = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;
    // The semaphore starts at 0, so the wait below lasts until the task list signals its target or
    // the breaker stops it.
    ZubSmartPtr<Done> done(new Done(0, 1));
    tasks->set_target(ZubRunnable::WeakSignaler(done.pointer()));

    ZubRunnableNoBreaker never_stops(true);
    if (!breaker)
        breaker = &never_stops;
    if (!breaker->vrb_wait_for_lock(&done->semaphore(), 100))
    {
        // Another demand's preparations go on.
        for (const SPreparedTextEntry& record : records)
        {
            const ZubSmartPtr<SPreparationTask>& task = record.preparation_task;
            if (task && std::find(earlier.begin(), earlier.end(), task.pointer()) == earlier.end())
                task->cancel();
        }
        throw ZubError(1004);
    }

    for (int s = 0; s < 2; ++s)
    {
        SPreparedTextEntry& record = records[s];
        if (const ZubSmartPtr<SPreparationTask>& task = record.preparation_task)
        {
            // A failed preparation is thrown again here with the task's own code and message,
            // before its text is read.
            const ZubError outcome = task->get_completion_state();
            if (outcome.is_failure())
                throw ZubError(outcome.code(), task->get_outcome_description().message);
        }
        const ZubSmartPtr<ZubTextEnumerator> text = record.filtered_input->get_enumerator();
        texts[s] = ZubDescStr();
        // Without an enumerator the text stays empty, and the ranges of this file are not reported
        // either.
        if (!text)
            continue;
        const std::uint64_t length = text->get_length();
        const uint32_t unit = record.filtered_input->get_item_size();
        std::vector<std::uint8_t> bytes;
        std::uint64_t at = 0;
        while (at < length)
        {
            // Lengths count items, not bytes. A text of 0x180000 items is read as 0x100000 and
            // then 0x80000, and the buffer grows by the count times the item size.
            const std::uint64_t left = length - at;
            const uint32_t count = left > 0x100000 ? 0x100000u : uint32_t(left);
            const size_t old = bytes.size();
            bytes.resize(old + size_t(count) * unit);
            uint32_t read = 0;
            text->get_data_at_position(at, bytes.data() + old, count, read);
            // The buffer shrinks back to what was really read. A read that gives nothing ends the
            // loop, which could not advance otherwise.
            bytes.resize(old + size_t(read) * unit);
            if (read == 0)
                break;
            at += read;
        }
        // The length passed is a number of items, so the bytes are divided by the item size, with
        // 1 in place of 0 to avoid a division by zero.
        texts[s] = ZubDescStr(bytes.data(), uint32_t(bytes.size() / (unit ? unit : 1)),
                              text->get_encoding());
        // Ranges are appended without emptying the storage, those of the first file before those
        // of the second, with nothing to mark where one file ends.
        if (ranges_out)
            for (uint32_t r = 0; r < record.subset.nb_elem(); ++r)
                if (ranges_out->push(record.subset[r]) < 0)
                    throw ZubError(1024);
    }
}

} // namespace Zub::Differentiation::DynamicText
