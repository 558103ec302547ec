// Association lists over change lists against GNU diff: the changes of diff's normal
// output, seen as an association list over the two files, give exactly the unchanged
// groups diff itself prints, and every unchanged line maps onto its partner line. The
// line engine's script, moved into a change list, gives the same associations.
#include "Zub/zublib/sequence/AssociationListOverChangeList.h"

#include "tests/support/DiffUnchangedGroups.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/LineChangeList.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using vindle_test::Lines;
using vindle_test::run_command;
using vindle_test::shell_quoted;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;

// Normal-format hunk headers ("3,5c3,4", "7a8,9", "10,12d9") as changes of 0-based
// half-open line ranges; lines of hunk bodies are skipped.
std::vector<SChange> parse_normal(const std::string& text)
{
    std::vector<SChange> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '<' || line[0] == '>' || line[0] == '-')
            continue;
        ULL l1 = 0, l2 = 0, r1 = 0, r2 = 0;
        char op = 0;
        const char* p = line.c_str();
        auto number = [&p]() {
            ULL v = 0;
            while (*p >= '0' && *p <= '9')
                v = v * 10 + ULL(*p++ - '0');
            return v;
        };
        l1 = number();
        l2 = *p == ',' ? (++p, number()) : l1;
        op = *p++;
        r1 = number();
        r2 = *p == ',' ? (++p, number()) : r1;
        if (op == 'a')
            out.emplace_back(l1, r1 - 1, l1, r2);
        else if (op == 'd')
            out.emplace_back(l1 - 1, r1, l2, r1);
        else
            out.emplace_back(l1 - 1, r1 - 1, l2, r2);
    }
    return out;
}

std::vector<Range2> non_empty_associations(const Zub::IAssociationListConstT<ULL>& list)
{
    std::vector<Range2> out;
    for (uint32_t i = 0; i < list.nb_elem(); ++i)
        if (list[i].end[0] > list[i].start[0])
            out.push_back(list[i]);
    return out;
}

struct Pair
{
    const char* name;
    vindle_test::SGeneratedPair lines;
};

TEST(AssociationListOverChangeListPeer, UnchangedGroupsAndPartnerLinesMatchGnuDiff)
{
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    Pair pairs[] = {
        {"scattered", vindle_test::edited_family(11, 3000, 0.05)},
        {"dense", vindle_test::edited_family(12, 2000, 0.5)},
        {"repeated", vindle_test::handful_family(13, 2000, 8, 300)},
        {"disjoint", vindle_test::every_line_changed(14, 300)},
        {"to-empty", {{"a", "b", "c"}, {}, -1}},
        {"from-empty", {{}, {"a", "b"}, -1}},
        {"identical", {{"a", "b", "a"}, {"a", "b", "a"}, 0}},
        {"at-both-ends", {{"x", "a", "b", "y"}, {"a", "b", "z"}, -1}},
    };
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.name);
        const std::string a = dir.file(std::string(pair.name) + ".a");
        const std::string b = dir.file(std::string(pair.name) + ".b");
        ASSERT_TRUE(vindle_test::write_lines(a, pair.lines.a));
        ASSERT_TRUE(vindle_test::write_lines(b, pair.lines.b));
        const std::string files = shell_quoted(a) + " " + shell_quoted(b);
        int status = -1;
        const std::string normal = run_command("diff " + files, &status);
        ASSERT_LE(status >> 8, 1) << "diff could not run";
        const std::vector<Range2> expected = vindle_test::diff_unchanged_groups(files, &status);
        ASSERT_LE(status >> 8, 1);

        TChangeList changes;
        for (const SChange& c : parse_normal(normal))
            ASSERT_GE(changes.append(c), 0);
        const AssociationListOverChangeList::Point end(pair.lines.a.size(), pair.lines.b.size());
        AssociationListOverChangeList view(&changes, {0, 0}, end);
        ASSERT_EQ(non_empty_associations(view), expected);
        for (const Range2& g : expected)
            for (ULL line = g.start[0]; line < g.end[0]; ++line)
            {
                const Range2 r = view.get_mapped_position(true, line, {});
                const ULL partner = g.start[1] + (line - g.start[0]);
                ASSERT_EQ(r.end, Zub::SPoint2<ULL>(line, partner)) << "line " << line;
                // the other way round, from the partner (side 1 first in the answer)
                ASSERT_EQ(view.get_mapped_position(false, partner, {}).end,
                          Zub::SPoint2<ULL>(partner, line));
            }

        // The line engine's script, moved into a change list, keeps as many lines as the
        // minimal script of `diff -d` (the alignment itself may differ among optima).
        ZubLCSDiff engine;
        vindle_test::ChangeList script;
        ASSERT_EQ(vindle_test::compare_lines(engine, pair.lines.a, pair.lines.b, script), 0);
        TChangeList engine_changes;
        ASSERT_TRUE(vindle_test::append_line_changes(script, engine_changes));
        AssociationListOverChangeList engine_view(&engine_changes, {0, 0}, end);
        const std::string minimal = run_command("diff -d " + files, &status);
        ULL kept_by_diff = pair.lines.a.size(), kept_by_engine = 0;
        std::istringstream lines(minimal);
        for (std::string l; std::getline(lines, l);)
            kept_by_diff -= !l.empty() && l[0] == '<';
        for (const Range2& g : non_empty_associations(engine_view))
            kept_by_engine += g.end[0] - g.start[0];
        EXPECT_EQ(kept_by_engine, kept_by_diff);
    }
}

} // namespace
