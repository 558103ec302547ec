// The merge controller over a live three-way comparison of byte files against
// GNU diff3 and git merge-file: the diff controller compares each couple on its
// pool with the positional matcher (a test pass stands in for its run step),
// the merge controller runs after each pass, and once nothing is left to
// compare its zones are diff3's hunks over the files turned into one byte per
// line (`xxd -p -c1`), the conflicts the conflict blocks of `diff3 -m -E` and
// `git merge-file --diff3`.
#include "tests/Zub/zublib/dynamic/MergeControllerFixture.h"
#include "tests/support/PoolComparison.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace merge_test
{
namespace
{

using vindle_test::run_command;
using vindle_test::shell_quoted;
using vindle_test::TempFile;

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

    bool launch_pass() { return apply_and_launch_best(*association); }
    Segmentation& segmentation(int file) { return files[uint32_t(file)].segmentation; }

    SAnnotatedTextAssociation* association = nullptr;
    unsigned long long lengths[3] = {};

};

// One hunk of diff3's normal output: its kind ("" all differ, "1", "2" or "3" the file that
// differs) and each file's range in zero-based lines.
struct Hunk
{
    std::string kind;
    ULL start[3] = {};
    ULL end[3] = {};
};

std::vector<Hunk> diff3_hunks(const std::string& out)
{
    std::vector<Hunk> hunks;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("====", 0) == 0)
        {
            hunks.push_back(Hunk{line.substr(4)});
            continue;
        }
        if (line.size() < 3 || line[1] != ':' || line[0] < '1' || line[0] > '3' || hunks.empty())
            continue;
        const int file = line[0] - '1';
        const char* p = line.c_str() + 2;
        ULL a = 0, b = 0;
        while (*p >= '0' && *p <= '9')
            a = a * 10 + ULL(*p++ - '0');
        b = a;
        if (*p == ',')
        {
            ++p;
            b = 0;
            while (*p >= '0' && *p <= '9')
                b = b * 10 + ULL(*p++ - '0');
        }
        Hunk& h = hunks.back();
        h.start[file] = *p == 'a' ? a : a - 1;
        h.end[file] = *p == 'a' ? a : b;
    }
    return hunks;
}

size_t count_lines_starting(const std::string& text, const std::string& prefix)
{
    size_t n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST(MergeControllerPeerTest, LiveThreeWayZonesAreDiff3Hunks)
{
    std::mt19937 rng(161);
    const size_t n = 20000;
    // Ancestor bytes below 0x80, all different within 128 positions; substituted bytes from
    // 0x80 up: no shifted alignment matches more, so every tool aligns position by position.
    std::string ancestor(n, '\0');
    for (size_t i = 0; i < n; ++i)
        ancestor[i] = char(i * 37 % 128);
    std::string left = ancestor, right = ancestor;
    auto other = [&](char) { return char(0x80 + rng() % 128); };
    for (int k = 0; k < 1000; ++k)
    {
        const size_t at = rng() % n;
        switch (rng() % 5)
        {
        case 0:
        case 1:
            left[at] = other(ancestor[at]);
            break;
        case 2:
        case 3:
            right[at] = other(ancestor[at]);
            break;
        default:
            left[at] = other(ancestor[at]);
            right[at] = rng() % 2 ? left[at] : other(ancestor[at]);
        }
    }

    const std::string texts[3] = {left, ancestor, right};
    ThreeWayLive live(texts);
    FourWayMergeSchema schema = three_way();
    TestMerge merge;
    merge.bind(live, schema);
    merge.forward = true;
    live.set_up_association();
    merge.get_diff_events_receiver().de_object_added_or_removed(live.association, true);
    for (int passes = 0;; ++passes)
    {
        ASSERT_LT(passes, 100000);
        const bool more = live.launch_pass();
        bool again = false;
        merge.run(false, again, nullptr);
        if (!more && merge.is_up_to_date())
            break;
        ASSERT_TRUE(live.wait_pass());
    }
    ASSERT_TRUE(live.errors.is_empty());
    EXPECT_TRUE(live.has_no_active_demands());

    TempFile fl(left), fa(ancestor), fr(right);
    const std::string hex[3] = {run_command("xxd -p -c1 " + shell_quoted(fl.path)),
                                run_command("xxd -p -c1 " + shell_quoted(fa.path)),
                                run_command("xxd -p -c1 " + shell_quoted(fr.path))};
    TempFile hl(hex[0]), ha(hex[1]), hr(hex[2]);
    const std::string names =
        shell_quoted(hl.path) + " " + shell_quoted(ha.path) + " " + shell_quoted(hr.path);
    const std::vector<Hunk> hunks = diff3_hunks(run_command("diff3 " + names));

    const seq::ZoneOfInterestList& zones = merge.state(live.association).zones;
    ASSERT_EQ(zones.nb_elem(), hunks.size());
    size_t conflicts = 0;
    for (uint32_t i = 0; i < zones.nb_elem(); ++i)
    {
        const seq::SZoneOfInterest z = zones[i];
        const Hunk& h = hunks[i];
        for (uint32_t f = 0; f < 3; ++f)
        {
            EXPECT_EQ(z.start[f], h.start[f]) << "zone " << i << " file " << f;
            EXPECT_EQ(z.end[f], h.end[f]) << "zone " << i << " file " << f;
        }
        const seq::SZoneOfInterestMetadata m = zones.get_metadata(i);
        EXPECT_TRUE(m.differences()) << "zone " << i;
        if (h.kind.empty())
        {
            ++conflicts;
            EXPECT_EQ(m.mergeable(), 0u) << "zone " << i;
            continue;
        }
        EXPECT_EQ(m.mergeable(), 1u) << "zone " << i << " kind " << h.kind;
        // diff3 takes the side that changed: left (0) when only left differs, right (2) when
        // only right does; where both made the same change (ancestor differs), side 0.
        EXPECT_EQ(m.preferred_side(), h.kind == "3" ? 2u : 0u) << "zone " << i << " kind " << h.kind;
    }
    EXPECT_GT(conflicts, 0u);

    // The merges' conflict blocks: -E brackets overlapping changes only (plain -m also
    // brackets those both sides made alike); git's diff3 style keeps its blocks as they are
    // (its default style joins conflicts a few lines apart).
    int status = 0;
    const std::string merged = run_command("diff3 -m -E " + names, &status);
    EXPECT_EQ(count_lines_starting(merged, "<<<<<<<"), conflicts);
    const std::string git = run_command("git merge-file -p --diff3 " + names, &status);
    EXPECT_EQ(count_lines_starting(git, "<<<<<<<"), conflicts);
}

} // namespace
} // namespace merge_test
