// The merge controller over a live three-way comparison of byte files against
// GNU diff3 and git merge-file: the diff controller compares each couple on its
// pool with the positional matcher (a test pass stands in for its run step),
// the merge controller runs after each pass, and once nothing is left to
// compare its zones are diff3's hunks over the files turned into one byte per
// line (`xxd -p -c1`), the conflicts the conflict blocks of `diff3 -m -E` and
// `git merge-file --diff3`.
#include "tests/Zub/zublib/dynamic/MergeLivePass.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <sstream>

namespace merge_test
{
namespace
{

using vindle_test::run_command;
using vindle_test::shell_quoted;
using vindle_test::TempFile;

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
    const ThreeWayBytes files = three_way_bytes(20000, 1000, 161);
    const std::string& left = files.texts[0];
    const std::string& ancestor = files.texts[1];
    const std::string& right = files.texts[2];
    ThreeWayLive live(files.texts);
    FourWayMergeSchema schema = three_way();
    TestMerge merge;
    ASSERT_TRUE(live.merge_until_done(merge, schema));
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
