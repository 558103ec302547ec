// Zones of three files against GNU diff3: with the couple lists made from GNU
// diff's unchanged groups (left -> ancestor -> right, positions = line
// numbers), the zones' line ranges are the hunks of `diff3 left ancestor
// right`, on files whose lines are all distinct.
#include "Zub/zublib/sequence/ZoneListMaintenance.h"

#include "tests/Zub/zublib/sequence/SequenceTestLists.h"
#include "tests/support/DiffUnchangedGroups.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zub::Differentiation::Seq;
using vindle_test::TempFile;
using vindle_test::VectorAssociationList;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;

namespace
{

// The ancestor's lines with runs deleted, replaced or preceded by new lines
// named after `tag`, so every line of every file is distinct.
std::vector<std::string> edited(const std::vector<std::string>& base, std::mt19937& rng, char tag)
{
    // One counter serves both replaced and inserted lines, so no label comes twice in a file; the
    // tag keeps them apart from the ancestor's lines and the other side's.
    std::vector<std::string> out;
    int fresh = 0;
    for (size_t i = 0; i < base.size();)
    {
        // Of twenty rolls, 0 deletes, 1 replaces and 2 inserts before a copied line; the other
        // seventeen copy the line as it is.
        const unsigned roll = rng() % 20;
        // A run may reach past the last line. The index then exceeds the size and the loop ends,
        // so the run needs no clamping.
        const size_t run = 1 + rng() % 3;
        if (roll == 0) // deleted
            i += run;
        else if (roll == 1) // replaced
        {
            // The bound is drawn again at each test. It is at least 1, so one line is certain; a
            // second needs a draw giving 2 or 3, a third a draw giving 3.
            for (size_t k = 0; k < 1 + rng() % 3; ++k)
                out.push_back(std::string(1, tag) + std::to_string(fresh++));
            i += run;
        }
        else
        {
            if (roll == 2) // inserted before
                for (size_t k = 0; k < 1 + rng() % 2; ++k)
                    out.push_back(std::string(1, tag) + std::to_string(fresh++));
            out.push_back(base[i++]);
        }
    }
    return out;
}

std::string text_of(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// diff's unchanged groups, closed by empty associations at both ends so that
// the files' starts and ends lie in the list.
std::vector<Range2> couple_list(const TempFile& a, const TempFile& b, ULL na, ULL nb)
{
    int status = 0;
    std::vector<Range2> groups = vindle_test::diff_unchanged_groups(
        vindle_test::shell_quoted(a.path) + " " + vindle_test::shell_quoted(b.path), &status);
    // The empty test comes first because front() on an empty vector is undefined. After this step
    // the list holds at least one group, which makes back() below valid.
    if (groups.empty() || groups.front().start[0] != 0 || groups.front().start[1] != 0)
        groups.insert(groups.begin(), Range2(0, 0, 0, 0));
    if (groups.back().end[0] != na || groups.back().end[1] != nb)
        groups.emplace_back(na, nb, na, nb);
    return groups;
}

// diff3's hunks as "s0,e0 s1,e1 s2,e2" (0-based, half-open line ranges).
std::vector<std::string> diff3_hunks(const std::string& output)
{
    // Reads diff3's normal output: a "====" line opens a hunk, then each file has a line such as
    // "1:3,5c", followed by the text of the lines.
    std::vector<std::string> hunks;
    std::istringstream in(output);
    std::string line;
    std::vector<std::string> current(3);
    auto flush = [&] {
        // The first "====" arrives with nothing gathered, so an empty first entry means there is
        // no hunk to store yet.
        if (!current[0].empty())
            hunks.push_back(current[0] + " " + current[1] + " " + current[2]);
        current.assign(3, "");
    };
    while (std::getline(in, line))
    {
        if (line.rfind("====", 0) == 0)
        {
            flush();
            continue;
        }
        // Hunk text is indented by two spaces, so its second character is not a colon and it is
        // skipped here.
        if (line.size() < 3 || line[1] != ':')
            continue;
        const int file = line[0] - '1';
        unsigned long a = 0, b = 0;
        const char* p = line.c_str() + 2;
        while (*p >= '0' && *p <= '9')
            a = a * 10 + unsigned(*p++ - '0');
        b = a;
        if (*p == ',')
        {
            ++p;
            b = 0;
            while (*p >= '0' && *p <= '9')
                b = b * 10 + unsigned(*p++ - '0');
        }
        if (*p == 'a')
            current[file] = std::to_string(a) + "," + std::to_string(a);
        else
            current[file] = std::to_string(a - 1) + "," + std::to_string(b);
    }
    // No "====" follows the last hunk, so it has to be stored here.
    flush();
    return hunks;
}

TEST(ZoneListDiff3Peer, ZonesAreDiff3Hunks)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 40; ++round)
    {
        std::vector<std::string> ancestor;
        const size_t n = 20 + rng() % 200;
        for (size_t i = 0; i < n; ++i)
            ancestor.push_back("o" + std::to_string(i));
        const auto left = edited(ancestor, rng, 'l');
        const auto right = edited(ancestor, rng, 'r');
        TempFile fl(text_of(left)), fa(text_of(ancestor)), fr(text_of(right));
        const ULL nl = left.size(), na = ancestor.size(), nr = right.size();

        // The ancestor is side 1 of the first list and side 0 of the second, which makes it file 1
        // of the zones and matches the order of diff3's arguments.
        VectorAssociationList la(couple_list(fl, fa, nl, na));
        VectorAssociationList ar(couple_list(fa, fr, na, nr));
        const CoupleList* chain[] = {&la, &ar};
        ZoneRange limits;
        ASSERT_TRUE(limits.allocate(3));
        limits.end.writable_data()[0] = nl;
        limits.end.writable_data()[1] = na;
        limits.end.writable_data()[2] = nr;
        ZoneOfInterestList list;
        // Must come before compute_zones: it fixes where each file starts and leaves the list
        // pending as a whole.
        list.reset(limits.start);
        ZoneRange changed;
        SZoneEdit edit;
        // The 2 counts couple lists, one less than the files. With a null breaker nothing
        // interrupts the computation, so a single call covers the whole list.
        compute_zones(list, chain, 2, limits, changed, edit, nullptr, nullptr);

        // Written in the same form as diff3_hunks, so that the two vectors compare as plain
        // strings.
        std::vector<std::string> zones;
        for (unsigned long i = 0; i < list.nb_elem(); ++i)
        {
            const SZoneOfInterest z = list[i];
            zones.push_back(std::to_string(z.start[0]) + "," + std::to_string(z.end[0]) + " " +
                            std::to_string(z.start[1]) + "," + std::to_string(z.end[1]) + " " +
                            std::to_string(z.start[2]) + "," + std::to_string(z.end[2]));
        }
        int status = 0;
        const std::string out = vindle_test::run_command(
            "diff3 " + vindle_test::shell_quoted(fl.path) + " " + vindle_test::shell_quoted(fa.path) +
                " " + vindle_test::shell_quoted(fr.path),
            &status);
        // Guards the comparison below, which would also hold if both sides were empty, for
        // instance if diff3 had printed nothing.
        EXPECT_FALSE(zones.empty()) << "round " << round;
        EXPECT_EQ(zones, diff3_hunks(out)) << "round " << round;
    }
}

} // namespace
