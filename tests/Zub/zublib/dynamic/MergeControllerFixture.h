// A diff controller set up by hand with a merge controller attached through
// the test seam: the schema's couples registered as pair records (dependent
// from couples_after_equated_only on) with the merge controller's receiver,
// then `attach`. Impositions are recorded, and forwarded when asked.
#pragma once

#include "Zub/zublib/dynamic/MergeController.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/support/PositionalComparison.h"

#include <string>
#include <vector>

namespace merge_test
{
using namespace dynobj_test;
namespace seq = Zub::Differentiation::Seq;
using Merge = MergeController;
using ULL = unsigned long long;

class Rig : public TestController
{
public:
    using DiffController::create_association;
    using DiffController::dispatch_new_differences;
    using DiffController::get_pair_changes;
    using DiffController::objects_receivers;
    using DiffController::root_association_identifier;
    using DiffController::set_up_excerpts;

    // Files with texts of the given lengths.
    explicit Rig(const std::vector<ULL>& lengths) : TestController(int(lengths.size()))
    {
        for (size_t f = 0; f < lengths.size(); ++f)
            files[uint32_t(f)].text = vindle_test::byte_text(std::string(size_t(lengths[f]), 'x'));
    }

    // An association over [0, length) of every file (the files listed in `only`, when given),
    // set up on every pair registered so far.
    Association* association(unsigned long long id, const std::vector<int>& only = {})
    {
        Association* a = create_association(id);
        for (uint32_t f = 0; f < files.nb_elem(); ++f)
        {
            bool wanted = only.empty();
            for (int o : only)
                wanted = wanted || o == int(f);
            if (wanted)
                add_side(*this, *a, int(f), 0, files[f].text->get_length());
        }
        // Compared already, without differences.
        for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
        {
            set_up_excerpts(*a, int(p), files_pairs[p].dependent_index);
            set_changes(*a, int(p), {});
        }
        return a;
    }

    // The pair's changes become `changes` (no details needed unless flagged).
    void set_changes(Association& a, int pair, const std::vector<seq::SChange>& changes)
    {
        auto& list = get_pair_changes(a, pair);
        list = new seq::TChangeList();
        for (const seq::SChange& c : changes)
            list->append(c);
    }

    // One new-differences event of the pair over range, alone in its batch.
    void new_differences(Association& a, int pair, const Range2& range)
    {
        CombStorage<SNewDifferencesEvent> events;
        SNewDifferencesEvent e;
        e.association = &a;
        e.files_pair = uint32_t(pair);
        e.range = range;
        events.push(e);
        dispatch_new_differences(events);
    }
};

struct SImposition
{
    int pair = -1;
    Range2 range;
    std::vector<seq::SChange> changes;
};

class TestMerge : public MergeController
{
public:
    using MergeController::associations_to_update;
    using MergeController::couple_states;
    using MergeController::diff_events_receiver;
    using MergeController::file_sides;
    using MergeController::merge_associations;
    using MergeController::sides;

    // Registers the schema's couples on the controller, then attaches.
    template <class Controller>
    void bind(Controller& rig, MergeSchema& schema)
    {
        uint32_t n = 0;
        const SCouple* couples = schema.get_couples(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            rig.add_pair_record(int(couples[i].first), int(couples[i].second),
                                i >= schema.couples_after_equated_only());
            rig.add_diff_events(couples[i], &diff_events_receiver);
        }
        attach(&rig, &schema);
    }

    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override
    {
        ++runs;
        ++depth;
        if (depth > deepest)
            deepest = depth;
        MergeController::run(threaded, again, breaker);
        --depth;
    }
    bool step()
    {
        bool again = false;
        run(false, again, nullptr);
        return again;
    }

    const SMergeAnnotatedTextAssociation& state(const Association* a)
    {
        const auto* m = find_merge_association(a);
        if (!m)
            throw ZubError(1003, "no merge state");
        return *m;
    }

    std::vector<SImposition> impositions;
    bool record = true;
    bool forward = false;
    // Called before each forwarded or recorded imposition.
    std::function<void(Association&, int)> on_impose;
    int runs = 0;
    int depth = 0;
    int deepest = 0;

protected:
    void impose_on_pair(Association& a, int pair, const Range2& range,
                        CombStorage<seq::SChange>& changes) override
    {
        if (record)
        {
            SImposition imposed{pair, range, {}};
            for (uint32_t i = 0; i < changes.nb_elem(); ++i)
                imposed.changes.push_back(changes[i]);
            impositions.push_back(imposed);
        }
        if (on_impose)
            on_impose(a, pair);
        if (forward)
            MergeController::impose_on_pair(a, pair, range, changes);
    }
};

// left 0, ancestor 1, right 2 (and right-ancestor 3 when four): [left, ancestor, right].
inline FourWayMergeSchema three_way(bool four = false)
{
    FourWayMergeSchema schema;
    FourWayMergeSchema::SConfiguration c;
    c.left = 0;
    c.ancestor = 1;
    c.right = four ? 3 : 2;
    if (four)
        c.right_ancestor = 2;
    schema.set_up(c);
    return schema;
}

struct ZoneText
{
    std::string text;
    uint32_t metadata = 0;
    bool operator==(const ZoneText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ZoneText& z)
{
    return out << z.text << " 0x" << std::hex << z.metadata << std::dec;
}

// "s0,e0 s1,e1 ..." per zone, with its metadata word.
inline std::vector<ZoneText> zones_of(const seq::ZoneOfInterestList& list)
{
    std::vector<ZoneText> out;
    for (unsigned long i = 0; i < list.nb_elem(); ++i)
    {
        const seq::SZoneOfInterest z = list[i];
        std::string text;
        for (uint32_t f = 0; f < z.start.nb_elem(); ++f)
            text += (f ? " " : "") + std::to_string(z.start[f]) + "," + std::to_string(z.end[f]);
        out.push_back({text, list.get_metadata(i).bits});
    }
    return out;
}

inline seq::SChange change(ULL s0, ULL s1, ULL e0, ULL e1, uint32_t flags = 0)
{
    return seq::SChange(s0, s1, e0, e1, flags);
}

} // namespace merge_test
