// Two texts compared live by a diff controller on its own pool, driven by the controller's
// run step (one step at a time, or synchronously until no work remains). One couple
// (files 0 and 1, pair 0), one association over both whole texts, one demand over the first
// file; edits of either text reach the controller as the editing code hands them over.
// Header-only, for tests and the peer driver.
#pragma once

#include "tests/support/PoolComparison.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vindle_test
{

class LiveComparison : public PoolController
{
public:
    using Demand = SAnnotatedDemandForDifferences;

    LiveComparison(const ZubSmartPtr<ZubTextEnumerator>& a, unsigned long long length_a,
                   const ZubSmartPtr<ZubTextEnumerator>& b, unsigned long long length_b,
                   uint32_t code)
    {
        const ZubSmartPtr<ZubTextEnumerator> texts[2] = {a, b};
        const unsigned long long lengths[2] = {length_a, length_b};
        for (int f = 0; f < 2; ++f)
            files[uint32_t(add_file_record())].text = texts[f];
        pair = add_pair_record(0, 1, false);
        association = create_association(1);
        association->encapsulation_code = uint16_t(code);
        for (int f = 0; f < 2; ++f)
        {
            auto side = std::make_unique<SAnnotatedTextAssociationSide>();
            side->identifier = association->identifier;
            place(side->start, 0);
            place(side->end, lengths[f]);
            SAnnotatedTextAssociationSide* raw = side.get();
            association->sides[size_t(f)] = std::move(side);
            files[uint32_t(f)].segmentation.register_position(&raw->start);
            files[uint32_t(f)].segmentation.register_position(&raw->end);
        }
        set_up_excerpts(*association, pair, -1);
        Zub::Differentiation::DynamicText::SDemandForDifferences model;
        model.priority = -1000;
        model.file = 0;
        place(model.start, 0);
        place(model.end, length_a + 1);
        demand = add_demand(pair, 2, model, nullptr, nullptr);
    }

    // The same over two byte strings, which the controller keeps so that they can be edited.
    LiveComparison(const std::string& a, const std::string& b, uint32_t code)
        : LiveComparison(byte_text(a), a.size(), byte_text(b), b.size(), code)
    {
        texts[0] = a;
        texts[1] = b;
    }

    // One step of the controller (the collected results applied, then the demands
    // dispatched); false once no demand is pending and nothing runs.
    bool launch_pass()
    {
        refresh_texts();
        bool again = false;
        run(true, again, nullptr);
        return again;
    }

    // Runs the controller in synchronous mode until no work remains; false when a comparison
    // failed or work is left that nothing runs for.
    bool run_until_satisfied()
    {
        refresh_texts();
        bool again = true;
        run(false, again, nullptr);
        return !again && errors.is_empty();
    }

    // Replaces `removed` bytes at `start` of file f's text by `inserted`, as the editing code
    // hands an edit to the controller: the file gets a new text before the next pass launches
    // anything (comparisons in flight keep reading the one they were given, which never
    // changes), the association is spliced, the file's coordinates
    // follow the edit, the edit is recorded for the comparisons in flight, the events go out
    // and the demands over the edit are reactivated. Every edit, an overwrite of the same
    // length too, is spliced as a replacement, so that the changes it touches are merged and
    // compared again. `start` is at least 1: the association begins at 0, and a side starting
    // inside a replaced text or at an insertion would leave the association (the editing code
    // re-sets such sides).
    void edit(int f, unsigned long long start, unsigned long long removed,
              const std::string& inserted)
    {
        using Traits = Zub::Differentiation::DynamicText::SPositionedTextItem::CoordTraits;
        std::string& text = texts[f];
        text.replace(size_t(start), size_t(removed), inserted);
        edited[f] = true;
        SFileInformation& info = files[uint32_t(f)];
        const long long s = (long long)start, r = (long long)removed,
                        n = (long long)inserted.size();
        bool equal = false;
        const Segmentation::iterator anchor =
            info.segmentation.find_equal_or_next(Traits::key(s), equal);
        SSplice splice;
        splice.replacement = Zub::PositionArray::SReplacement<long long>{s, r, n};
        splice.anchor =
            anchor.segment() && anchor != info.segmentation.end() ? &*anchor : nullptr;
        CombStorage<SNewDifferencesEvent> events;
        splice_association(f, splice, *association, events);
        // Removed text collapses onto its start; the anchor and what follows it move behind
        // the inserted text.
        info.segmentation.move_and_contract(Traits::key(s + r), Traits::key(-r), false);
        if (splice.anchor)
            info.segmentation.move(anchor, Traits::key(n));
        record_action(info, SAction{s, r, n});
        dispatch_new_differences(events);
        da_reactivate_demands(f, Zub::SRange1<unsigned long long>(start, start + inserted.size()));
    }

    // The pair's change list (absolute positions).
    std::vector<Range> pair_changes()
    {
        std::vector<Range> out;
        const Zub::Differentiation::Seq::TChangeList& list = *get_pair_changes(*association, pair);
        for (uint32_t i = 0; i < list.nb_elem(); ++i)
            out.push_back(list[i]);
        return out;
    }

    // No change of the pair needs details and no range status asks for a comparison.
    bool is_settled()
    {
        const SBuiltInDiffExcerpt& excerpt = *association->built_in_excerpts[size_t(pair)];
        for (uint32_t i = 0; i < excerpt.statuses.nb_elem(); ++i)
            if (excerpt.statuses[i].flags &
                (SDiffRangeStatus::needs_details_bit | SDiffRangeStatus::must_compare_bit))
                return false;
        const Zub::Differentiation::Seq::TChangeList& list = *get_pair_changes(*association, pair);
        for (uint32_t i = 0; i < list.nb_elem(); ++i)
            if (list[i].needs_details())
                return false;
        return true;
    }

    int pair = -1;
    SAnnotatedTextAssociation* association = nullptr;
    Demand* demand = nullptr;
    // The current texts, when made from strings.
    std::string texts[2];
    bool edited[2] = {false, false};

private:
    // An edited file gets its new text before the next step launches anything.
    void refresh_texts()
    {
        for (int f = 0; f < 2; ++f)
            if (std::exchange(edited[f], false))
                files[uint32_t(f)].text = byte_text(texts[f]);
    }

    static void place(SegmentedCoord& c, unsigned long long position)
    {
        SCoord v = c.coordinate();
        v.offset = position;
        c.set_position(v);
    }
};

} // namespace vindle_test
