// The diff controller's editing operations: text splices (bounds, the overwrite split,
// nested associations, coordinates), association sides set, nested and removed, demands,
// removals, file texts and automatic demands, the order of what one edit delivers, and a
// randomised sequence of edits kept consistent by the positioned-items check.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "tests/support/PoolComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace Zub::Differentiation::DynamicText;
using Zub::Differentiation::SCouple;
using ull = unsigned long long;
using SCoord = SPositionedTextItem::SCoord;
using Association = DiffController::SAnnotatedTextAssociation;
using Side = DiffController::SAnnotatedTextAssociationSide;
using Marker = DiffController::Marker;
using Replacement = DiffController::TextReplacement;

constexpr ull kNew = ~0ull;

ull at(const SPositionedTextItem::SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

// Descriptions as callers build them (not copyable: made in place).
struct SideDescription : STextAssociationSide
{
    SideDescription(ull id, ull s, ull e, uint32_t f, int32_t value)
    {
        identifier = id;
        start.set_position(SCoord(nullptr, 0, s));
        end.set_position(SCoord(nullptr, 0, e));
        flags = f;
        values[0] = value;
    }
};
struct DemandDescription : SDemandForDifferences
{
    DemandDescription(ull id, int f, ull s, ull e, int p)
    {
        identifier = id;
        file = f;
        priority = p;
        start.set_position(SCoord(nullptr, 0, s));
        end.set_position(SCoord(nullptr, 0, e));
    }
};

struct LinkDescription : SSynchronizationLink
{
    LinkDescription(ull id, ull first, ull second)
    {
        identifier = id;
        first_side.set_position(SCoord(nullptr, 0, first));
        second_side.set_position(SCoord(nullptr, 0, second));
    }
};

// A controller over editable texts whose events all go, in order, to one log.
class Editing : public DiffController, public DiffController::ObjectsEvents,
                public DiffController::DiffEvents
{
public:
    using DiffController::add_pair_record;
    using DiffController::associations;
    using DiffController::files;
    using DiffController::files_pairs;
    using DiffController::find_link_insertion_markers;
    using DiffController::preparation_provider;
    using DiffController::root_association_identifier;

    explicit Editing(const std::vector<std::string>& texts, bool pair = true)
    {
        for (size_t f = 0; f < texts.size(); ++f)
        {
            editors.emplace_back(new Zub::GapBufferTextEditor(ZubEnc::utf8));
            if (!texts[f].empty())
                editors.back()->splice({0, 0}, vindle_test::utf8(texts[f]));
            set_file_text(unsigned(f), ZubSmartPtr<ZubTextEnumerator>(editors.back().pointer()));
        }
        if (pair && texts.size() >= 2)
        {
            add_pair_record(0, 1, false);
            add_diff_events(SCouple(0, 1), this);
        }
        add_objects_events(this);
        log.clear();
    }
    ~Editing() override
    {
        remove_objects_events(this);
        remove_diff_events_everywhere(this);
    }

    // The editor's text changes, then the controller hears of it.
    void edit(unsigned f, long long start, long long removed, const std::string& inserted)
    {
        editors[f]->splice({ull(start), ull(removed)}, vindle_test::utf8(inserted));
        splice(f, Replacement{start, removed, (long long)inserted.size()});
    }

    // A side description (identifier, range, flags, first value).
    static SideDescription side(ull id, ull start, ull end, uint32_t flags = 0, int32_t value = -1)
    {
        return SideDescription(id, start, end, flags, value);
    }
    static DemandDescription demand(ull id, int file, ull start, ull end, int priority = 0)
    {
        return DemandDescription(id, file, start, end, priority);
    }

    Side* side_of(ull id, int file) const
    {
        const Association* a = get_association(id);
        return a ? a->side(file) : nullptr;
    }
    std::pair<ull, ull> range_of(ull id, int file) const
    {
        const Side* s = side_of(id, file);
        return {at(s->start), at(s->end)};
    }
    std::string dump(unsigned file) const
    {
        ZubDescStr out;
        dump_file(file, &out);
        return std::string(reinterpret_cast<const char*>(out.get_data()), out.get_byte_length());
    }
    std::string dump_all() const
    {
        std::string all;
        for (uint32_t f = 0; f < files.nb_elem(); ++f)
            all += dump(f) + "|";
        return all + std::to_string(associations.Count()) + "|" + std::to_string(demands());
    }
    size_t demands() const
    {
        size_t n = 0;
        for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
            n += size_t(files_pairs[p].active_demands.Count() +
                        files_pairs[p].inactive_demands.Count());
        return n;
    }

    void da_reactivate_demands(int file, const Zub::SRange1<ull>& range) override
    {
        log.push_back("reactivate " + std::to_string(file) + " " + std::to_string(range.start) +
                      "-" + std::to_string(range.end));
        DiffController::da_reactivate_demands(file, range);
    }
    using DiffController::da_reactivate_demands;
    void file_changed(int file) override { log.push_back("file changed " + std::to_string(file)); }
    void de_association_side_altered(SAnnotatedTextAssociation* a, int file) override
    {
        log.push_back("altered " + std::to_string(a->identifier) + " " + std::to_string(file));
    }
    void de_object_added_or_removed(SIdentifiedTextItem* item, bool added) override
    {
        log.push_back(std::string(added ? "added " : "removed ") + std::to_string(item->identifier));
    }
    void de_spliced_text(int file, SAnnotatedTextAssociation* a, const Replacement& r,
                         Zub::Differentiation::Seq::ESpliceLocation,
                         const Zub::SRange1<ull>&) override
    {
        log.push_back("spliced " + std::to_string(file) + " " + std::to_string(a->identifier) +
                      " " + std::to_string(r.start) + "," + std::to_string(r.old_length) + "," +
                      std::to_string(r.new_length));
    }
    void de_new_differences(const SNewDifferencesEvent& e) override
    {
        log.push_back("differences " + std::to_string(e.association->identifier) + " " +
                      std::to_string(e.files_pair));
    }

    std::vector<std::string> of_kind(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.compare(0, prefix.size(), prefix) == 0)
                out.push_back(s);
        return out;
    }

    std::vector<ZubSmartPtr<Zub::GapBufferTextEditor>> editors;
    std::vector<std::string> log;
};

// "code description" of the ZubError the call throws ("code" alone for a bare one), "no
// error" otherwise.
template <class F>
std::string error_of(F&& call)
{
    ZubError::clear_thread_description();
    try
    {
        call();
    }
    catch (const ZubError& e)
    {
        const std::string text = vindle_test::utf8_of(ZubError::get_thread_description().message);
        return std::to_string(e.code()) + (text.empty() ? "" : " " + text);
    }
    return "no error";
}

} // namespace

// ---- Splices ---------------------------------------------------------------------------

TEST(DiffEditing, SpliceBoundsAreCheckedBeforeAnythingChanges)
{
    Editing c({"0123456789", "0123456789"});
    const std::string before = c.dump_all();
    c.splice(0, Replacement{4, 0, 0});
    EXPECT_TRUE(c.log.empty());
    EXPECT_EQ(c.dump_all(), before);

    struct Case
    {
        Replacement r;
        std::string error;
    } cases[] = {
        {{8, 3, 0}, "1003 trying to splice after end of file"},
        {{11, 0, 1}, "1003 trying to splice after end of file"},
        {{-1, 0, 1}, "1003 trying to splice before begin of file"},
        {{-1, 2, 0}, "1003 trying to splice before begin of file"},
        // start + removed would overflow and pass a summed check
        {{5, LLONG_MAX, 0}, "1003 trying to splice after end of file"},
        {{5, LLONG_MAX - 2, 3}, "1003 trying to splice after end of file"},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(error_of([&] { c.splice(0, k.r); }), k.error) << k.r.start;
        EXPECT_EQ(c.dump_all(), before);
        EXPECT_TRUE(c.log.empty());
    }
    // A removal ending exactly at the end is accepted.
    c.edit(0, 7, 3, "");
    EXPECT_EQ(c.range_of(0, 0), (std::pair<ull, ull>(0, 7)));
    EXPECT_EQ(c.files[0].splice_counter, 3);
    EXPECT_EQ(error_of([&] { c.splice(0, Replacement{5, 3, 0}); }),
              "1003 trying to splice after end of file");
}

TEST(DiffEditing, OverwriteFlagSplitsAReplacement)
{
    Editing c({"0123456789", "0123456789"});
    c.set_association_side(0, Editing::side(7, 2, 8));
    c.set_file_overwrite(0, true);
    c.log.clear();
    // 3 by 5 at 3: 3 overwritten in place, then 2 inserted at 6.
    c.edit(0, 3, 3, "abcde");
    EXPECT_EQ(c.of_kind("reactivate"),
              (std::vector<std::string>{"reactivate 0 3-6", "reactivate 0 6-8"}));
    for (const std::string& s : c.of_kind("spliced"))
        EXPECT_NE(s.find(" 6,0,2"), std::string::npos) << s;
    EXPECT_FALSE(c.of_kind("spliced").empty());
    EXPECT_EQ(c.range_of(7, 0), (std::pair<ull, ull>(2, 10)));
    EXPECT_EQ(c.range_of(0, 0), (std::pair<ull, ull>(0, 12)));

    // 5 by 3 at 2: 3 overwritten, then 2 removed at 5.
    c.log.clear();
    c.edit(0, 2, 5, "xyz");
    EXPECT_EQ(c.of_kind("reactivate"),
              (std::vector<std::string>{"reactivate 0 2-5", "reactivate 0 5-5"}));
    for (const std::string& s : c.of_kind("spliced"))
        EXPECT_NE(s.find(" 5,2,0"), std::string::npos) << s;
    EXPECT_EQ(c.range_of(7, 0), (std::pair<ull, ull>(2, 8)));

    // Equal lengths: nothing moves, no spliced text.
    c.log.clear();
    const std::string before = c.dump(0);
    c.edit(0, 1, 4, "QQQQ");
    EXPECT_EQ(c.dump(0), before);
    EXPECT_TRUE(c.of_kind("spliced").empty());
    EXPECT_EQ(c.of_kind("reactivate"), (std::vector<std::string>{"reactivate 0 1-5"}));

    // Without the flag the same edit is a replacement.
    c.set_file_overwrite(0, false);
    c.log.clear();
    c.edit(0, 1, 4, "RRRR");
    EXPECT_FALSE(c.of_kind("spliced").empty());
}

TEST(DiffEditing, SpliceInsideNestedAssociations)
{
    Editing c({std::string(20, 'a'), std::string(20, 'b')});
    c.set_association_side(0, Editing::side(1, 2, 18));
    c.set_association_side(0, Editing::side(2, 5, 15));
    c.set_association_side(0, Editing::side(3, 8, 9));
    c.set_association_side(1, Editing::side(1, 2, 18));
    c.set_association_side(1, Editing::side(2, 5, 15));
    ASSERT_EQ(c.side_of(2, 0)->start_container, c.get_association(1));
    ASSERT_EQ(c.side_of(3, 0)->start_container, c.get_association(2));
    c.set_demand(0, Editing::demand(kNew, 0, 0, 21));
    c.log.clear();

    // [7, 9) removed, one unit inserted: side 3's start lies inside, its end at the end.
    c.edit(0, 7, 2, "z");
    std::set<std::string> spliced;
    for (const std::string& s : c.of_kind("spliced"))
        spliced.insert(s);
    EXPECT_EQ(spliced, (std::set<std::string>{"spliced 0 0 7,2,1", "spliced 0 1 7,2,1",
                                              "spliced 0 2 7,2,1", "spliced 0 3 7,2,1"}));
    EXPECT_EQ(c.range_of(3, 0), (std::pair<ull, ull>(7, 8)));
    EXPECT_EQ(c.range_of(2, 0), (std::pair<ull, ull>(5, 14)));
    EXPECT_EQ(c.range_of(1, 0), (std::pair<ull, ull>(2, 17)));
    EXPECT_EQ(c.range_of(0, 0), (std::pair<ull, ull>(0, 19)));
    // The demands are re-armed before the new differences arrive.
    ASSERT_FALSE(c.of_kind("differences").empty());
    size_t reactivated = c.log.size(), first_difference = c.log.size();
    for (size_t i = 0; i < c.log.size(); ++i)
    {
        if (c.log[i] == "reactivate 0 7-8" && reactivated == c.log.size())
            reactivated = i;
        if (c.log[i].rfind("differences", 0) == 0 && first_difference == c.log.size())
            first_difference = i;
    }
    EXPECT_LT(reactivated, first_difference);
    // The pairs hear of the edit between the two, once.
    const auto changed = std::find(c.log.begin(), c.log.end(), "file changed 0");
    EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "file changed 0"), 1);
    EXPECT_LT(size_t(changed - c.log.begin()), first_difference);
    EXPECT_GT(size_t(changed - c.log.begin()), reactivated);

    // An insertion between sides moves what is at and after it.
    c.log.clear();
    c.edit(0, 15, 0, "ppp");
    EXPECT_EQ(c.range_of(2, 0), (std::pair<ull, ull>(5, 14)));
    EXPECT_EQ(c.range_of(1, 0), (std::pair<ull, ull>(2, 20)));
    EXPECT_EQ(c.of_kind("spliced"),
              (std::vector<std::string>{"spliced 0 1 15,0,3", "spliced 0 0 15,0,3"}));
}

// ---- Association sides -----------------------------------------------------------------

TEST(DiffEditing, SetAssociationSideChecksAndEvents)
{
    Editing c({"0123456789", "0123456789"});
    EXPECT_EQ(c.set_association_side(0, Editing::side(5, 2, 6)), 5u);
    EXPECT_EQ(c.of_kind("added"), (std::vector<std::string>{"added 5"}));
    EXPECT_EQ(c.of_kind("altered"), (std::vector<std::string>{"altered 5 0"}));
    EXPECT_LT(std::find(c.log.begin(), c.log.end(), "added 5"),
              std::find(c.log.begin(), c.log.end(), "altered 5 0"));

    // The same description again: nothing.
    c.log.clear();
    const std::string before = c.dump_all();
    EXPECT_EQ(c.set_association_side(0, Editing::side(5, 2, 6)), 5u);
    EXPECT_TRUE(c.log.empty());
    EXPECT_EQ(c.dump_all(), before);

    // A non-structural field: updated in place, no object event.
    Side* kept = c.side_of(5, 0);
    c.set_association_side(0, Editing::side(5, 2, 6, 0, 42));
    EXPECT_EQ(c.log, (std::vector<std::string>{"altered 5 0"}));
    EXPECT_EQ(c.side_of(5, 0), kept);
    EXPECT_EQ(kept->values[0], 42);

    // The automatic flag is structural: the side is rebuilt.
    c.log.clear();
    c.set_association_side(0, Editing::side(5, 2, 6, STextAssociationSide::automatic_bit, 42));
    EXPECT_TRUE(c.side_of(5, 0)->is_automatic());
    EXPECT_TRUE(c.of_kind("added").empty());
    EXPECT_EQ(c.of_kind("altered"), (std::vector<std::string>{"altered 5 0"}));

    // So is the inapplicable bit: the side gives back its items, then takes them again.
    c.set_association_side(0, Editing::side(8, 3, 4));
    ASSERT_EQ(c.side_of(8, 0)->start_container, c.get_association(5));
    c.set_association_side(0, Editing::side(5, 2, 6, STextAssociationSide::inapplicable_bit |
                                                         STextAssociationSide::automatic_bit, 42));
    EXPECT_FALSE(c.side_of(5, 0)->is_applicable());
    EXPECT_EQ(c.side_of(8, 0)->start_container, c.get_association(0));
    c.set_association_side(0, Editing::side(5, 2, 6, STextAssociationSide::automatic_bit, 42));
    EXPECT_EQ(c.side_of(8, 0)->start_container, c.get_association(5));
    c.remove_object(8, nullptr);

    // Refusals leave everything as it was.
    const std::string state = c.dump_all();
    c.log.clear();
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(kNew, 0, 10)); }),
              "no error");
    c.remove_object(c.associations.Last()->identifier, nullptr);
    EXPECT_EQ(c.dump_all(), state);
    c.log.clear();
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(kNew, 0, 11)); }), "1003");
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(kNew, kNew, 3)); }), "1003");
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(kNew, 2, kNew)); }), "1003");
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(kNew, 6, 2)); }), "1003");
    const Side* s5 = c.side_of(5, 0);
    const Marker wrong[2] = {DiffController::untagged_marker(&s5->end),
                             DiffController::untagged_marker(&s5->start)};
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(kNew, 2, 2), wrong); }),
              "1003 before out of order in set_association_side");
    const ull demand = c.set_demand(0, Editing::demand(kNew, 0, 0, 3));
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(demand, 0, 3)); }),
              "1003 reusing object key for object of different type!");
    c.remove_object(demand, nullptr);
    const ull link = c.set_link(0, LinkDescription(kNew, 3, 3));
    EXPECT_EQ(error_of([&] { c.set_association_side(0, Editing::side(link, 0, 3)); }),
              "1003 reusing object key for object of different type!");
    c.remove_object(link, nullptr);
    EXPECT_EQ(c.dump_all(), state);
    EXPECT_EQ(c.of_kind("altered"), std::vector<std::string>());
}

TEST(DiffEditing, NestedSideTakesAndGivesBackTheItemsOfItsRange)
{
    Editing c({std::string(40, 'a'), std::string(40, 'b')});
    c.set_association_side(0, Editing::side(1, 12, 14));
    c.set_association_side(0, Editing::side(2, 20, 25));
    c.set_association_side(0, Editing::side(3, 21, 22));
    c.set_association_side(0, Editing::side(4, 32, 35));
    Association* root = c.get_association(0);
    ASSERT_EQ(c.side_of(2, 0)->start_container, root);
    ASSERT_EQ(c.side_of(3, 0)->start_container, c.get_association(2));
    c.log.clear();

    c.set_association_side(0, Editing::side(9, 10, 30));
    Association* s = c.get_association(9);
    EXPECT_EQ(c.side_of(9, 0)->start_container, root);
    for (ull id : {1ull, 2ull})
    {
        EXPECT_EQ(c.side_of(id, 0)->start_container, s) << id;
        EXPECT_EQ(c.side_of(id, 0)->end_container, s) << id;
    }
    EXPECT_EQ(c.side_of(3, 0)->start_container, c.get_association(2));
    EXPECT_EQ(c.side_of(4, 0)->start_container, root);
    EXPECT_EQ(c.of_kind("reactivate").front(), "reactivate 0 10-30");
    EXPECT_EQ(c.dump(0).find("unexpected"), std::string::npos) << c.dump(0);

    c.log.clear();
    c.remove_object(9, nullptr, 0);
    EXPECT_EQ(c.get_association(9), nullptr);
    for (ull id : {1ull, 2ull})
        EXPECT_EQ(c.side_of(id, 0)->start_container, root) << id;
    EXPECT_EQ(c.side_of(3, 0)->start_container, c.get_association(2));
    EXPECT_EQ(c.of_kind("reactivate").front(), "reactivate 0 10-30");
    EXPECT_EQ(c.of_kind("removed"), (std::vector<std::string>{"removed 9"}));
    EXPECT_EQ(c.dump(0).find("unexpected"), std::string::npos) << c.dump(0);
}

// ---- Demands, removals, file texts -------------------------------------------------------

TEST(DiffEditing, DemandsAndAutomaticDemands)
{
    Editing c({"0123456789", "01234"});
    EXPECT_EQ(error_of([&] { c.set_demand(0, Editing::demand(kNew, 0, 0, 12)); }),
              "1003 range of demand out of file");
    const ull d = c.set_demand(0, Editing::demand(kNew, 0, 0, 11, 5));
    auto* demand = c.get_demand(d);
    ASSERT_NE(demand, nullptr);
    // Same identifier, pair, file and range: unchanged even with another priority.
    EXPECT_EQ(c.set_demand(0, Editing::demand(d, 0, 0, 11, 99)), d);
    EXPECT_EQ(c.get_demand(d), demand);
    EXPECT_EQ(demand->priority, 5);
    // Another range: replaced.
    c.set_demand(0, Editing::demand(d, 0, 2, 4, 99));
    EXPECT_EQ(c.get_demand(d)->priority, 99);
    EXPECT_EQ(c.demands(), 1u);

    const ull automatic = c.create_automatic_demand(0);
    auto* a = c.get_demand(automatic);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->priority, -1000);
    EXPECT_EQ(a->file, 0);
    EXPECT_EQ(at(a->start), 0u);
    EXPECT_EQ(at(a->end), 11u);
    EXPECT_EQ(c.files_pairs[0].automatic_demand, automatic);
    {
        // Its end lies in front of the file's anchor coordinate.
        auto i = DiffController::coordinate_iterator(a->end);
        ++i;
        EXPECT_EQ(&*i, &c.files[0].end_sentinel);
    }
    c.no_automatic_demands = true;
    c.sync_automatic_demands();
    EXPECT_EQ(c.get_demand(automatic), nullptr);
    EXPECT_EQ(c.files_pairs[0].automatic_demand, kNew);
    c.no_automatic_demands = false;
    c.sync_automatic_demands();
    EXPECT_NE(c.files_pairs[0].automatic_demand, kNew);

    // A pair whose first file has no text: [0, 1].
    Editing e({"", "abc"});
    const ull empty = e.create_automatic_demand(0);
    EXPECT_EQ(at(e.get_demand(empty)->end), 1u);
}

TEST(DiffEditing, RemoveObject)
{
    Editing c({"0123456789", "0123456789"});
    EXPECT_EQ(error_of([&] { c.remove_object(0x2A, nullptr); }),
              "1003 objects with key 2a does not exist");
    EXPECT_EQ(error_of([&] { c.remove_object(0xABCDEF0123ull, nullptr); }),
              "1003 objects with key abcdef0123 does not exist");

    // The only side, with a file number: one removal event, association gone.
    c.set_association_side(1, Editing::side(5, 2, 6));
    c.log.clear();
    c.remove_object(5, nullptr, 1);
    EXPECT_EQ(c.of_kind("removed"), (std::vector<std::string>{"removed 5"}));
    EXPECT_EQ(c.get_association(5), nullptr);

    // Without a file: one event, every side removed; its new differences are dropped.
    c.set_association_side(0, Editing::side(6, 2, 6));
    c.set_association_side(1, Editing::side(6, 3, 7));
    c.log.clear();
    // The restore record goes down with the removal and stays empty.
    auto* restore = new DiffController::RestoreInformation();
    restore->add_ref();
    c.remove_object(6, restore);
    EXPECT_EQ(restore->identifiers.Count(), 0u);
    restore->release();
    EXPECT_EQ(c.of_kind("removed"), (std::vector<std::string>{"removed 6"}));
    EXPECT_EQ(c.get_association(6), nullptr);
    // The root's differences over the removed sides arrive; none names the association.
    EXPECT_FALSE(c.of_kind("differences").empty());
    for (const std::string& s : c.of_kind("differences"))
        EXPECT_NE(s.rfind("differences 6 ", 0), 0u) << s;

    // One side of two, with a file: no object event.
    c.set_association_side(0, Editing::side(7, 2, 6));
    c.set_association_side(1, Editing::side(7, 3, 7));
    c.log.clear();
    c.remove_object(7, nullptr, 0);
    EXPECT_TRUE(c.of_kind("removed").empty());
    EXPECT_NE(c.get_association(7), nullptr);
    EXPECT_EQ(c.side_of(7, 0), nullptr);

    // A demand: the event only without a file.
    const ull d1 = c.set_demand(0, Editing::demand(kNew, 0, 0, 3));
    const ull d2 = c.set_demand(0, Editing::demand(kNew, 0, 0, 3));
    c.log.clear();
    c.remove_object(d1, nullptr, 0);
    EXPECT_TRUE(c.log.empty());
    c.remove_object(d2, nullptr);
    EXPECT_EQ(c.log, (std::vector<std::string>{"removed " + std::to_string(d2)}));
    EXPECT_EQ(c.demands(), 0u);
}

TEST(DiffEditing, FileTexts)
{
    Editing c({"0123456789"}, false);
    // The first text gave the root association its side, both markers on the anchor.
    const Side* root = c.side_of(0, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(c.range_of(0, 0), (std::pair<ull, ull>(0, 10)));
    EXPECT_FALSE(root->is_automatic());
    EXPECT_TRUE(root->is_applicable());
    EXPECT_EQ(DiffController::coordinate_iterator(root->end).segment() != nullptr, true);
    {
        auto i = DiffController::coordinate_iterator(root->end);
        ++i;
        EXPECT_EQ(&*i, &c.files[0].end_sentinel);
    }
    // A second text does not.
    c.set_file_overwrite(0, true);
    ZubSmartPtr<Zub::GapBufferTextEditor> other(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    other->splice({0, 0}, vindle_test::utf8("abc"));
    c.log.clear();
    c.set_file_text(0, ZubSmartPtr<ZubTextEnumerator>(other.pointer()));
    EXPECT_TRUE(c.log.empty());
    EXPECT_EQ(c.side_of(0, 0), root);
    EXPECT_FALSE(c.files[0].overwrite);

    // A new file number grows the files and every association's sides.
    c.set_association_side(0, Editing::side(4, 1, 2));
    c.set_file_text(3, ZubSmartPtr<ZubTextEnumerator>(other.pointer()));
    EXPECT_EQ(c.files.nb_elem(), 4u);
    EXPECT_EQ(c.preparation_provider->files.nb_elem(), 4u);
    for (auto i = c.associations.Begin(); i != c.associations.End(); ++i)
        EXPECT_EQ(i->sides.size(), 4u);
    EXPECT_EQ(c.range_of(0, 3), (std::pair<ull, ull>(0, 3)));
    EXPECT_EQ(c.side_of(0, 1), nullptr);
}

TEST(DiffEditing, OneEditDeliversReactivationsThenObjectEventsThenDifferences)
{
    Editing c({std::string(30, 'a'), std::string(30, 'b')});
    c.set_association_side(0, Editing::side(3, 5, 20));
    c.log.clear();
    c.set_association_side(1, Editing::side(3, 5, 25));
    // reactivations, then object events, then new differences
    int stage = 0;
    for (const std::string& s : c.log)
    {
        const int kind = s.rfind("reactivate", 0) == 0 ? 0 : s.rfind("differences", 0) == 0 ? 2 : 1;
        EXPECT_LE(stage, kind) << s;
        stage = kind;
    }
    EXPECT_FALSE(c.of_kind("reactivate").empty());
    EXPECT_FALSE(c.of_kind("differences").empty());
}

// ---- Links -------------------------------------------------------------------------------

TEST(DiffEditing, SetLinkChecksPlacesAndReplaces)
{
    Editing c({"0123456789", "abcdefghij", "ABCDEFGHIJ"});
    c.add_pair_record(1, 2, false);
    const std::string before = c.dump_all();
    struct Case
    {
        unsigned pair;
        ull first, second;
        std::string error;
    } refused[] = {
        {0, kNew, 3, "1003 link.associated not set in set_link"},
        {0, 3, kNew, "1003 link.associated not set in set_link"},
        {0, 11, 3, "1003 link.associated set out of range in set_link"},
        {0, 3, 11, "1003 link.associated set out of range in set_link"},
        {1, 0, 11, "1003 link.associated set out of range in set_link"},
    };
    for (const Case& k : refused)
        EXPECT_EQ(error_of([&] { c.set_link(k.pair, LinkDescription(kNew, k.first, k.second)); }),
                  k.error)
            << k.first << " " << k.second;
    EXPECT_EQ(c.dump_all(), before);
    EXPECT_TRUE(c.log.empty());

    // A first placement; the flags word holds the pair index in bits 4 to 19.
    const ull id = c.set_link(1, LinkDescription(kNew, 10, 10));
    auto* link = c.get_link(id);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ((link->word >> 4) & 0xFFFF, 1u);
    EXPECT_TRUE(link->is_applicable());
    EXPECT_EQ(c.of_kind("added"), (std::vector<std::string>{"added " + std::to_string(id)}));
    Association* root = c.get_association(0);
    EXPECT_EQ(link->first_container, root);
    EXPECT_EQ(root->built_in_excerpts[1]->breakpoints.nb_elem(), 1u);

    // Unchanged positions and markers: nothing.
    c.log.clear();
    const std::string placed = c.dump_all();
    EXPECT_EQ(c.set_link(1, LinkDescription(id, 10, 10)), id);
    Marker own[2];
    c.get_link_markers(id, own);
    EXPECT_EQ(c.set_link(1, LinkDescription(id, 10, 10), own), id);
    EXPECT_TRUE(c.log.empty());
    EXPECT_EQ(c.get_link(id), link);
    EXPECT_EQ(c.dump_all(), placed);

    // The identifier on another pair, or of an association.
    EXPECT_EQ(error_of([&] { c.set_link(0, LinkDescription(id, 1, 1)); }),
              "1003 couple of link evolving in set_link");
    EXPECT_EQ(error_of([&] { c.set_link(0, LinkDescription(0, 1, 1)); }),
              "1003 reusing object key for object of different type!");
    EXPECT_EQ(c.dump_all(), placed);

    // A changed position: removed (its event), then placed again (no added event).
    c.log.clear();
    EXPECT_EQ(c.set_link(1, LinkDescription(id, 4, 6)), id);
    EXPECT_EQ(c.of_kind("removed"), (std::vector<std::string>{"removed " + std::to_string(id)}));
    EXPECT_TRUE(c.of_kind("added").empty());
    link = c.get_link(id);
    EXPECT_EQ(at(link->first_side), 4u);
    EXPECT_EQ(at(link->second_side), 6u);
    EXPECT_EQ(root->built_in_excerpts[1]->breakpoints.nb_elem(), 1u);
    EXPECT_EQ(c.files_pairs[1].links.Count(), 1u);

    // Removing it takes it out of the excerpt.
    c.remove_object(id, nullptr);
    EXPECT_EQ(root->built_in_excerpts[1]->breakpoints.nb_elem(), 0u);
    EXPECT_EQ(root->built_in_excerpts[1]->statuses.nb_elem(), 1u);
    EXPECT_EQ(c.get_link(id), nullptr);
}

TEST(DiffEditing, LinkFlagsFollowItsEnclosingAssociations)
{
    Editing c({std::string(20, 'a'), std::string(20, 'b')});
    c.set_association_side(0, Editing::side(5, 2, 6)); // on file 0 only
    c.set_association_side(0, Editing::side(6, 10, 18));
    c.set_association_side(1, Editing::side(6, 8, 16));
    Association* a6 = c.get_association(6);

    struct Case
    {
        ull first, second;
        Association* containers[2];
        uint32_t flags; // bits 0 to 3
    } cases[] = {
        {3, 3, {c.get_association(5), c.get_association(0)}, 2}, // enclosing associations differ
        {12, 10, {a6, a6}, 0},                                   // inside a6 on both files
        {19, 19, {c.get_association(0), c.get_association(0)}, 0},
        {15, 9, {a6, a6}, 4}, // crosses (12, 10): second before the range it falls in
        {11, 14, {a6, a6}, 8}, // likewise, after it
    };
    for (const Case& k : cases)
    {
        const ull id = c.set_link(0, LinkDescription(kNew, k.first, k.second));
        auto* link = c.get_link(id);
        EXPECT_EQ(link->first_container, k.containers[0]) << k.first;
        EXPECT_EQ(link->second_container, k.containers[1]) << k.first;
        EXPECT_EQ(link->word & 0xF, k.flags) << k.first;
        EXPECT_EQ(link->word >> 4, 0u) << k.first;
    }
    EXPECT_EQ(a6->built_in_excerpts[0]->breakpoints.nb_elem(), 1u);
    EXPECT_EQ(a6->links.Count(), 1u);
    EXPECT_EQ(c.dump(0).find("unexpected"), std::string::npos) << c.dump(0);
    EXPECT_EQ(c.dump(1).find("unexpected"), std::string::npos) << c.dump(1);

    // Where a link at (12, 10) would go on each file, and inside what.
    const ull positions[2] = {12, 10};
    Association* enclosing = nullptr;
    const Marker m = c.find_link_insertion_markers(1, 0, positions, &enclosing);
    EXPECT_EQ(enclosing, a6);
    EXPECT_EQ(at(*DiffController::marker_coordinate(m)), 10u);

    // Markers on the files' end sentinels lie in no association.
    const std::string before = c.dump_all();
    c.log.clear();
    const Marker outside[2] = {DiffController::untagged_marker(&c.files[0].end_sentinel),
                               DiffController::untagged_marker(&c.files[1].end_sentinel)};
    EXPECT_EQ(error_of([&] { c.set_link(0, LinkDescription(kNew, 20, 20), outside); }),
              "1003 bad 'before' markers, out of full association");
    EXPECT_EQ(c.dump_all(), before);
    EXPECT_TRUE(c.log.empty());
}

TEST(DiffEditing, SidesTakeAndGiveBackLinks)
{
    Editing c({std::string(20, 'a'), std::string(20, 'b')});
    const ull id = c.set_link(0, LinkDescription(kNew, 7, 9));
    auto* link = c.get_link(id);
    Association* root = c.get_association(0);
    ASSERT_EQ(root->built_in_excerpts[0]->breakpoints.nb_elem(), 1u);

    // Sides around it on both files: it joins their association's excerpt.
    c.set_association_side(0, Editing::side(4, 5, 10));
    EXPECT_EQ(link->first_container, c.get_association(4));
    EXPECT_EQ(link->word & 0xF, 2u);
    EXPECT_EQ(root->built_in_excerpts[0]->breakpoints.nb_elem(), 0u);
    c.log.clear();
    c.set_association_side(1, Editing::side(4, 8, 12));
    Association* a4 = c.get_association(4);
    EXPECT_EQ(link->second_container, a4);
    EXPECT_TRUE(link->is_applicable());
    EXPECT_EQ(a4->built_in_excerpts[0]->breakpoints.nb_elem(), 1u);
    EXPECT_EQ(c.of_kind("reactivate").front(), "reactivate 1 8-12");

    // Removing one side gives it back to the root there.
    c.remove_object(4, nullptr, 0);
    EXPECT_EQ(link->first_container, root);
    EXPECT_EQ(link->second_container, a4);
    EXPECT_FALSE(link->is_applicable());
    EXPECT_EQ(a4->links.Count(), 0u);
    c.remove_object(4, nullptr);
    EXPECT_EQ(link->second_container, root);
    EXPECT_TRUE(link->is_applicable());
    EXPECT_EQ(root->built_in_excerpts[0]->breakpoints.nb_elem(), 1u);
    for (unsigned f = 0; f < 2; ++f)
        EXPECT_EQ(c.dump(f).find("unexpected"), std::string::npos) << c.dump(f);
}

// ---- Live comparison through the editing interface ------------------------------------------

namespace
{
// Two byte texts compared on the controller's pool as the binary document will set them up:
// the pair declared, the texts given (the root association's sides), the automatic demand;
// every edit gives the file its new text, then is spliced.
class LiveEditing : public vindle_test::PoolController
{
public:
    using DiffController::add_file_record;
    using DiffController::add_pair_record;
    using DiffController::get_pair_changes;

    LiveEditing(const std::string& a, const std::string& b, uint32_t code)
    {
        texts[0] = a;
        texts[1] = b;
        add_file_record();
        add_file_record();
        add_pair_record(0, 1, false);
        set_file_text(0, vindle_test::byte_text(a));
        get_association(0)->encapsulation_code = uint16_t(code);
        set_file_text(1, vindle_test::byte_text(b));
        create_automatic_demand(0);
    }
    void edit(unsigned f, ull start, ull removed, const std::string& inserted)
    {
        texts[f].replace(size_t(start), size_t(removed), inserted);
        set_file_text(f, vindle_test::byte_text(texts[f]));
        splice(f, Replacement{(long long)start, (long long)removed, (long long)inserted.size()});
    }
    const Side* side_of_field(ull id, int file) const { return get_association(id)->side(file); }
    bool run_until_satisfied()
    {
        bool again = true;
        try
        {
            run(false, again, nullptr);
        }
        catch (const ZubError& e)
        {
            ADD_FAILURE() << "run: " << e.code() << " "
                          << vindle_test::utf8_of(ZubError::get_thread_description().message);
            return false;
        }
        return !again && errors.is_empty();
    }
    // A field over the two ranges, compared with the same algorithm.
    void declare(ull id, ull s0, ull e0, ull s1, ull e1, uint32_t code)
    {
        set_association_side(0, Editing::side(id, s0, e0));
        get_association(id)->encapsulation_code = uint16_t(code);
        set_association_side(1, Editing::side(id, s1, e1));
    }
    // The association's changes of the pair tile its two sides in order, nothing needs
    // details, and the stretches between them are equal.
    void expect_compared(ull id)
    {
        Association& a = *get_association(id);
        const auto& excerpt = *a.built_in_excerpts[0];
        for (uint32_t i = 0; i < excerpt.statuses.nb_elem(); ++i)
            EXPECT_EQ(excerpt.statuses[i].flags & (SDiffRangeStatus::needs_details_bit |
                                                   SDiffRangeStatus::must_compare_bit),
                      0u)
                << id << " " << i;
        const Zub::Differentiation::Seq::TChangeList& list = *get_pair_changes(a, 0);
        ull at[2] = {SPositionedTextItem::absolute_position(a.side(0)->start),
                     SPositionedTextItem::absolute_position(a.side(1)->start)};
        auto equal_up_to = [&](ull x, ull y) {
            ASSERT_LE(at[0], x) << id;
            ASSERT_LE(at[1], y) << id;
            ASSERT_EQ(x - at[0], y - at[1]) << id;
            EXPECT_EQ(texts[0].substr(size_t(at[0]), size_t(x - at[0])),
                      texts[1].substr(size_t(at[1]), size_t(y - at[1])))
                << id;
        };
        for (uint32_t i = 0; i < list.nb_elem(); ++i)
        {
            EXPECT_FALSE(list[i].needs_details()) << id << " " << i;
            equal_up_to(list[i].start[0], list[i].start[1]);
            at[0] = list[i].end[0];
            at[1] = list[i].end[1];
        }
        equal_up_to(SPositionedTextItem::absolute_position(a.side(0)->end),
                    SPositionedTextItem::absolute_position(a.side(1)->end));
    }

    std::string texts[2];
};
} // namespace

// Random edits of both texts spliced between passes of the rolling-hash comparison, around
// and inside two nested fields: once the automatic demand is satisfied again, the changes of
// the root and of each field rebuild one side from the other.
void live_edits(bool over_boundaries)
{
    std::mt19937 rng(1640);
    std::string a, b;
    for (int line = 0; line < 400; ++line)
    {
        const std::string text = "line " + std::to_string(line) + " of the compared text\n";
        a += text;
        b += line % 37 == 5 ? "changed " + text : text;
    }
    LiveEditing live(a, b, vindle_test::rolling_hash_code);
    // Two fields nested in the root, one nested in the other: edits before them move them.
    const size_t third = a.size() / 3;
    live.declare(7, third, 2 * third, b.find("line 133 "), b.find("line 266 "),
                 vindle_test::rolling_hash_code);
    live.declare(8, third + 100, third + 900, b.find("line 133 ") + 100,
                 b.find("line 133 ") + 990, vindle_test::rolling_hash_code);
    ASSERT_EQ(live.side_of_field(8, 0)->start_container, live.get_association(7));
    ASSERT_TRUE(live.run_until_satisfied()) << "before any edit";
    for (ull id : {0ull, 7ull, 8ull})
        live.expect_compared(id);
    for (int round = 0; round < 20; ++round)
    {
        for (int k = 0; k < 10; ++k)
        {
            const unsigned f = unsigned(rng() % 2);
            const ull length = live.texts[f].size();
            ull start = rng() % (length + 1);
            ull removed = std::min<ull>(length - start, rng() % 40);
            if (over_boundaries && k % 3 == 0)
            {
                const Side* side = live.side_of_field(7 + rng() % 2, int(f));
                const ull x = at(rng() % 2 ? side->start : side->end);
                start = x - std::min<ull>(x, 1 + rng() % 10);
                removed = std::min<ull>(live.texts[f].size() - start, 11 + rng() % 30);
            }
            // An edit over a field's boundary is the document's to re-set the field for:
            // these stay inside or outside each field.
            for (ull id : {7ull, 8ull})
                if (!over_boundaries)
            {
                const Side* side = live.side_of_field(id, int(f));
                for (ull x : {at(side->start), at(side->end)})
                    if (start < x && x < start + removed)
                        removed = x - start;
            }
            live.edit(f, start, removed, std::string(rng() % 40, char('a' + rng() % 26)));
        }
        ASSERT_TRUE(live.run_until_satisfied()) << round;
        for (ull id : {0ull, 7ull, 8ull})
            live.expect_compared(id);
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(DiffEditing, LiveEditsThroughSpliceAreComparedAgain)
{
    live_edits(false);
    live_edits(true);
}

// A removal over a field's end where the other file's text differs right at that end, and
// other edits of the same field, whose sides start at different positions and whose first
// change lies well inside it: each is compared again and the next results are taken (the
// stretch before the field's first change runs from the field's start, not from the file's).
TEST(DiffEditing, RemovalOverAFieldsEndWhereTheTextsDiffer)
{
    std::string a, b;
    for (int line = 0; line < 60; ++line)
    {
        const std::string text = "line " + std::to_string(line) + " of the compared text\n";
        a += text;
        b += line % 7 == 5 ? "changed " + text : text;
    }
    struct Edit
    {
        unsigned file;
        ull start, removed;
        const char* inserted;
    };
    const Edit edits[] = {
        {0, a.find("line 40 ") - 5, 10, ""},  // over the end, "changed " follows it in b
        {0, a.find("line 30 ") + 2, 3, ""},   // inside
        {1, b.find("line 40 ") - 5, 10, ""},  // over the end of the side holding "changed "
        {0, a.find("line 20 ") + 1, 4, "xy"}, // near the start, before the first change
    };
    for (const Edit& e : edits)
    {
        SCOPED_TRACE(testing::Message() << e.file << " " << e.start << " " << e.removed);
        LiveEditing live(a, b, vindle_test::rolling_hash_code);
        live.declare(7, a.find("line 20 "), a.find("line 40 "), b.find("line 20 "),
                     b.find("line 40 "), vindle_test::rolling_hash_code);
        ASSERT_TRUE(live.run_until_satisfied());
        live.edit(e.file, e.start, e.removed, e.inserted);
        ASSERT_TRUE(live.run_until_satisfied());
        for (ull id : {0ull, 7ull})
            live.expect_compared(id);
    }
}

// ---- Randomised sequences ------------------------------------------------------------------

namespace
{
// No position decreases and every item's container is the side it lies in (demands have
// no container: the dump flags them inside any side).
void expect_consistent(const Editing& c, const std::string& history)
{
    for (uint32_t f = 0; f < c.files.nb_elem(); ++f)
    {
        const std::string d = c.dump(f);
        ASSERT_EQ(d.find("BEWARE"), std::string::npos) << history << "\n" << d;
        std::string line;
        for (std::istringstream lines(d); std::getline(lines, line);)
            if (line.find("Demand for diff") == std::string::npos)
            {
                ASSERT_EQ(line.find("unexpected"), std::string::npos) << history << "\n" << d;
            }
    }
}

// A range that nests properly among the sides of file (around or beside every side the
// smallest side containing it holds), or false.
bool nesting_range(const Editing& c, unsigned file, ull length, std::mt19937& rng, ull& start,
                   ull& end)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        start = rng() % (length + 1);
        end = start + rng() % (length - start + 1);
        bool ok = true;
        for (auto i = c.associations.Begin(); ok && i != c.associations.End(); ++i)
        {
            const Side* s = i->side(int(file));
            if (!s || !s->is_applicable())
                continue;
            const ull a = at(s->start), b = at(s->end);
            ok = b <= start || a >= end || (start <= a && b <= end) || (a <= start && end <= b);
        }
        if (ok)
            return true;
    }
    return false;
}

// The files of the model's pairs: 0 = (0, 1), 1 = (1, 2).
constexpr int kPairFiles[2][2] = {{0, 1}, {1, 2}};

// One step of the trace (see edit_model.py): runs it and answers its result word.
std::string run_step(Editing& c, const std::string& op, const std::vector<ull>& v)
{
    try
    {
        if (op == "side")
            return std::to_string(c.set_association_side(unsigned(v[0]), Editing::side(v[1], v[2], v[3])));
        if (op == "link")
            return std::to_string(c.set_link(unsigned(v[0]), LinkDescription(v[1], v[2], v[3])));
        if (op == "demand")
            return std::to_string(
                c.set_demand(unsigned(v[0]), Editing::demand(kNew, int(v[1]), v[2], v[3])));
        if (op == "overwrite")
        {
            c.set_file_overwrite(unsigned(v[0]), v[1] != 0);
            return "ok";
        }
        if (op == "remove")
        {
            c.remove_object(v[0], nullptr, int(v[1]));
            return "ok";
        }
        c.edit(unsigned(v[0]), (long long)v[1], (long long)v[2], std::string(v[3], 'x'));
        return "";
    }
    catch (const ZubError&)
    {
        return op == "remove" ? "unknown" : "refused";
    }
}

// Every side, link and demand with its positions, as the trace writes them.
std::string state_of(const Editing& c)
{
    std::string out = "state";
    for (auto i = c.associations.Begin(); i != c.associations.End(); ++i)
        for (uint32_t f = 0; f < c.files.nb_elem(); ++f)
            if (const Side* s = i->side(int(f)))
                out += " A" + std::to_string(i->identifier) + ":" + std::to_string(f) + ":" +
                       std::to_string(at(s->start)) + "-" + std::to_string(at(s->end));
    for (uint32_t p = 0; p < c.files_pairs.nb_elem(); ++p)
    {
        const auto& pair = c.files_pairs[p];
        for (auto i = pair.links.Begin(); i != pair.links.End(); ++i)
            out += " L" + std::to_string((*i)->identifier) + ":" +
                   std::to_string(at((*i)->first_side)) + "," +
                   std::to_string(at((*i)->second_side));
        for (const auto* list : {&pair.active_demands, &pair.inactive_demands})
            for (auto i = list->Begin(); i != list->End(); ++i)
                out += " D" + std::to_string((*i)->identifier) + ":" +
                       std::to_string((*i)->file) + ":" + std::to_string(at((*i)->start)) +
                       "-" + std::to_string(at((*i)->end));
    }
    return out;
}

std::string line_of(const std::string& op, const std::vector<ull>& v, const std::string& result)
{
    std::string line = op;
    for (ull x : v)
        line += " " + std::to_string(x);
    return line + (result.empty() ? "" : " " + result);
}

// A random step on c: the operation and its arguments.
std::string random_step(const Editing& c, std::mt19937& rng, const std::vector<ull>& ids,
                        std::vector<ull>& v)
{
    const unsigned f = unsigned(rng() % 3);
    const ull length = c.editors[f]->get_length();
    auto some_id = [&] { return !ids.empty() && rng() % 3 == 0 ? ids[rng() % ids.size()] : kNew; };
    switch (rng() % 13 / 2)
    {
    case 6:
        v = {f, rng() % 2};
        return "overwrite";
    case 0:
    case 1:
    {
        ull s = 0, e = 0;
        if (!nesting_range(c, f, length, rng, s, e))
            return "";
        v = {f, some_id(), s, e};
        return "side";
    }
    case 2:
    {
        const unsigned p = unsigned(rng() % 2);
        const ull l0 = c.editors[size_t(kPairFiles[p][0])]->get_length();
        const ull l1 = c.editors[size_t(kPairFiles[p][1])]->get_length();
        v = {p, some_id(), rng() % (l0 + 2), rng() % (l1 + 2)};
        return "link";
    }
    case 3:
    {
        const unsigned p = unsigned(rng() % 2);
        const unsigned file = unsigned(kPairFiles[p][rng() % 2]);
        const ull l = c.editors[file]->get_length();
        const ull s = rng() % (l + 2);
        v = {p, file, s, s + rng() % (l + 3 - s)};
        return "demand";
    }
    case 4:
        if (ids.empty())
            return "";
        v = {rng() % 8 == 0 ? 0x2Aull << 20 : ids[rng() % ids.size()],
             rng() % 2 ? ull(-1) : ull(f)};
        return "remove";
    default:
    {
        const ull s = rng() % (length + 1);
        v = {f, s, (rng() % (length - s + 1)) / 2, rng() % 4};
        return "splice";
    }
    }
}

std::string model_script()
{
    return vindle_test::data_path("../Zub/zublib/dynamic/edit_model.py");
}
} // namespace

// Random sequences of edits on three files; after every step the positioned items are
// checked, and the whole trace is replayed by an independent model in python3, which
// compares every refusal and every position (a failing sequence is printed in the trace's
// format: VINDLE_EDIT_REPLAY=<file> runs such a trace alone).
TEST(DiffEditing, RandomEditsKeepThePositionedItemsConsistent)
{
    const char* replay = std::getenv("VINDLE_EDIT_REPLAY");
    std::vector<std::string> replayed;
    if (replay)
        for (std::istringstream in(vindle_test::read_file(replay)); !in.eof();)
        {
            std::string line;
            std::getline(in, line);
            if (!line.empty() && line.rfind("state", 0) != 0 && line.rfind("->", 0) != 0)
                replayed.push_back(line);
        }
    vindle_test::TempFile trace_file("");
    std::ofstream trace(trace_file.path);
    std::mt19937 rng(164);
    const int sequences = replay ? 1 : 10000;
    size_t next_replayed = 0;
    for (int sequence = 0; sequence < sequences; ++sequence)
    {
        std::vector<std::string> texts = {std::string(20 + rng() % 20, 'a'),
                                          std::string(10 + rng() % 20, 'b'),
                                          std::string(rng() % 20, 'c')};
        if (replay && next_replayed < replayed.size())
        {
            std::istringstream head(replayed[next_replayed++]);
            std::string word;
            head >> word >> word;
            for (std::string& t : texts)
            {
                size_t n = 0;
                head >> n;
                t = std::string(n, 'a');
            }
        }
        Editing c(texts);
        c.add_pair_record(1, 2, false);
        std::vector<ull> ids;
        std::string history = "seq " + std::to_string(sequence);
        for (const std::string& t : texts)
            history += " " + std::to_string(t.size());
        history += "\n";
        const auto replaying = [&] {
            return next_replayed < replayed.size() && replayed[next_replayed].rfind("seq", 0) != 0;
        };
        for (int step = 0; replay ? replaying() : step < 12; ++step)
        {
            std::vector<ull> v;
            std::string op;
            if (replay)
            {
                std::istringstream words(replayed[next_replayed++]);
                std::vector<std::string> w;
                for (std::string word; words >> word;)
                    w.push_back(word);
                op = w.front();
                // Every step but a splice ends with its recorded result.
                for (size_t k = 1; k + (op == "splice" ? 0 : 1) < w.size(); ++k)
                    v.push_back(std::stoull(w[k]));
            }
            else
                op = random_step(c, rng, ids, v);
            if (op.empty())
                continue;
            const std::string result = run_step(c, op, v);
            if ((op == "side" || op == "link" || op == "demand") && result != "refused")
                ids.push_back(std::stoull(result));
            history += line_of(op, v, result) + "\n" + state_of(c) + "\n";
            expect_consistent(c, history);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        trace << history;
    }
    trace.close();
    int status = -1;
    const std::string out = vindle_test::run_command(
        "/usr/bin/python3 " + vindle_test::shell_quoted(model_script()) + " " +
            vindle_test::shell_quoted(trace_file.path),
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(std::to_string(sequences) + " sequences agree"), std::string::npos) << out;
}
