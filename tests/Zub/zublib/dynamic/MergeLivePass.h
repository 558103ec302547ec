// A live three-way comparison of byte texts with a merge controller over it: the
// diff controller compares each couple on its pool with the positional matcher
// (driven one step at a time) and the merge controller runs after
// each pass. The byte families keep every tool's alignment position by position.
// Header-only, for the tests and the peer driver.
#pragma once

#include "tests/Zub/zublib/dynamic/MergeControllerFixture.h"
#include "tests/support/PoolComparison.h"

#include <random>
#include <string>

namespace merge_test
{

// Left, ancestor and right of n bytes: ancestor bytes below 0x80, all different within 128
// positions; `substitutions` single bytes replaced by bytes from 0x80 up, two fifths in
// left, two in right, one in both (alike or not, even odds), so that no shifted alignment
// matches more than the positional one. Left's, right's and the alike bytes come from three
// separate ranges (the alike ones in turn), so that a byte one side changed never equals a
// byte the other changed elsewhere nearby, which GNU diff3 would join into one hunk.
struct ThreeWayBytes
{
    std::string texts[3];
};

inline ThreeWayBytes three_way_bytes(size_t n, int substitutions, unsigned seed)
{
    std::mt19937 rng(seed);
    ThreeWayBytes out;
    std::string& left = out.texts[0];
    std::string& ancestor = out.texts[1];
    std::string& right = out.texts[2];
    ancestor.assign(n, '\0');
    for (size_t i = 0; i < n; ++i)
        ancestor[i] = char(i * 37 % 128);
    left = ancestor;
    right = ancestor;
    auto left_byte = [&] { return char(0x80 + rng() % 43); };
    auto right_byte = [&] { return char(0xab + rng() % 43); };
    unsigned alike = 0;
    for (int k = 0; k < substitutions; ++k)
    {
        const size_t at = rng() % n;
        switch (rng() % 5)
        {
        case 0:
        case 1:
            left[at] = left_byte();
            break;
        case 2:
        case 3:
            right[at] = right_byte();
            break;
        default:
            if (rng() % 2)
                left[at] = right[at] = char(0xd6 + alike++ % 42);
            else
            {
                left[at] = left_byte();
                right[at] = right_byte();
            }
        }
    }
    return out;
}

// Files 0 (left), 1 (ancestor), 2 (right), one association over the three texts, every
// registered pair set up with one demand over its first file, as couple registration gives
// each pair: the dependent pair's demand details the imposed zones that need it, without
// which a zone both sides changed stays undecided.
class ThreeWayLive : public vindle_test::PoolController
{
public:
    using DiffController::add_diff_events;
    using DiffController::add_pair_record;
    using DiffController::has_no_active_demands;
    using Demand = SAnnotatedDemandForDifferences;

    explicit ThreeWayLive(const std::string (&texts)[3])
    {
        for (int f = 0; f < 3; ++f)
        {
            lengths[f] = texts[f].size();
            files[uint32_t(add_file_record())].text = vindle_test::byte_text(texts[f]);
        }
    }

    void set_up_association()
    {
        association = create_association(1);
        association->encapsulation_code = uint16_t(vindle_test::positional_code);
        for (int f = 0; f < 3; ++f)
            add_side(*this, *association, f, 0, lengths[f]);
        for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
        {
            set_up_excerpts(*association, int(p), files_pairs[p].dependent_index);
            SDemandForDifferences model;
            model.priority = -1000;
            model.file = files_pairs[p].first_file;
            place(model.start, 0);
            place(model.end, lengths[model.file] + 1);
            add_demand(int(p), 100 + p, model, nullptr, nullptr);
        }
    }

    // One step of the controller; false once no demand is pending and nothing runs.
    bool launch_pass()
    {
        bool again = false;
        run(true, again, nullptr);
        return again;
    }
    Segmentation& segmentation(int file) { return files[uint32_t(file)].segmentation; }

    // Binds `merge` to this controller and `schema` (impositions forwarded, not recorded),
    // sets the association up and steps the controller, with a merge step after each step,
    // until no demand is active and the merge is up to date; false when a comparison failed
    // or a wait was broken.
    bool merge_until_done(TestMerge& merge, MergeSchema& schema)
    {
        merge.bind(*this, schema);
        merge.forward = true;
        merge.record = false;
        set_up_association();
        merge.get_diff_events_receiver().de_object_added_or_removed(association, true);
        for (;;)
        {
            const bool more = launch_pass();
            bool again = false;
            merge.run(false, again, nullptr);
            if (!more && merge.is_up_to_date())
                return errors.is_empty();
            if (!wait_pass())
                return false;
        }
    }

    SAnnotatedTextAssociation* association = nullptr;
    unsigned long long lengths[3] = {};

};

} // namespace merge_test
