// The patch parser and applier against GNU diff, GNU patch and git: what diff (-u, -c, -C0,
// normal) and git (diff --no-index, format-patch) write over generated file pairs parses
// and applies to the new file byte for byte; on displaced and damaged texts, items land
// where patch -F0 puts them (forwards and reversed) and the same items are rejected.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "tests/Zub/zublib/diff/PatchTestSupport.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace patch_test;
using vindle_test::run_command;
using vindle_test::shell_quoted;

namespace
{
using vindle_test::write_file;
using vindle_test::read_file;
// Related texts: lines kept, dropped, replaced or inserted; one-line and empty files and
// missing final line ends among them.
std::pair<std::string, std::string> random_pair(std::mt19937& rng)
{
    std::vector<std::string> a;
    const unsigned shape = rng() % 8;
    const int n = shape == 0 ? 0 : shape == 1 ? 1 : int(rng() % 40);
    for (int i = 0; i < n; ++i)
        a.push_back(rng() % 7 ? "line " + std::to_string(i) : "same");
    std::vector<std::string> b;
    for (const auto& line : a)
    {
        const unsigned pick = rng() % 10;
        if (pick < 6)
            b.push_back(line);
        else if (pick == 6)
            b.push_back("new " + std::to_string(rng() % 1000));
        else if (pick == 7)
        {
            b.push_back("ins " + std::to_string(rng() % 1000));
            b.push_back(line);
        }
    }
    if (shape == 2)
        b.clear();
    if (b.empty() && rng() % 2)
        b.push_back("only");
    auto join = [](const std::vector<std::string>& lines, bool end) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i + 1 < lines.size() || end ? "\n" : "");
        return text;
    };
    return {join(a, rng() % 3 != 0), join(b, rng() % 3 != 0)};
}

// The single patch of `text` applied to `a`; "<...>" on any failure.
std::string parse_and_apply(const std::string& text, const std::string& a,
                            std::string* names = nullptr)
{
    auto p = parsed(text);
    if (p->code != 0)
        return "<parse " + std::to_string(p->code) + ": " + p->message + ">";
    if (p->patches.Count() == 0)
        return a;
    if (p->patches.Count() != 1)
        return "<" + std::to_string(p->patches.Count()) + " patches>";
    if (names)
        *names = text_of(p->patch().left_name) + " " + text_of(p->patch().right_name);
    return applied(a, p->patch().items);
}
} // namespace

TEST(ZubUnixDiffApplyPeer, GnuDiffAndGitOutputsApply)
{
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string fa = dir.file("a"), fb = dir.file("b");
    const std::string files = shell_quoted(fa) + " " + shell_quoted(fb);
    std::mt19937 rng(41);
    int compared = 0;
    for (int round = 0; round < 50; ++round)
    {
        const auto [a, b] = random_pair(rng);
        write_file(fa, a);
        write_file(fb, b);
        for (const char* options : {"-u", "-U1", "-c", "-C0", "-U0", ""})
        {
            const std::string out = run_command("diff " + std::string(options) + " " + files);
            EXPECT_EQ(b, parse_and_apply(out, a)) << "diff " << options << "\n" << out;
        }
        if (a != b)
        {
            // diff's dates carry nanoseconds and the zone.
            auto p = parsed(run_command("diff -u " + files));
            ASSERT_EQ(1, p->patches.Count());
            EXPECT_FALSE(p->patch().left_date.is_null());
            EXPECT_FALSE(p->patch().right_date.is_null());
        }
        std::string names;
        const std::string git =
            run_command("cd " + shell_quoted(dir.path) + " && git diff --no-index --no-color a b");
        EXPECT_EQ(b, parse_and_apply(git, a, &names)) << git;
        if (a != b)
        {
            EXPECT_EQ("a/a b/b", names) << git;
            ++compared;
        }
    }
    EXPECT_GT(compared, 30);
}

TEST(ZubUnixDiffApplyPeer, GitFormatPatchMail)
{
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string git = "cd " + shell_quoted(dir.path) +
                            " && git -c init.defaultBranch=main -c user.name=t -c user.email=t@t ";
    const std::string a = "one\ntwo\nthree\nfour\nfive\n", b = "one\n2\nthree\nfour\nfive\nsix";
    write_file(dir.file("f"), a);
    vindle_test::run(git + "init -q . && " + git + "add f && " + git + "commit -q -m first");
    write_file(dir.file("f"), b);
    vindle_test::run(git + "commit -q -a -m second");
    const std::string mail = run_command(git + "format-patch -1 --stdout");
    ASSERT_NE(std::string::npos, mail.find("\n-- \n")) << mail;
    std::string names;
    EXPECT_EQ(b, parse_and_apply(mail, a, &names)) << mail;
    EXPECT_EQ("a/f b/f", names);
}

namespace
{
struct SPeerResult
{
    std::string text;
    int failed_hunks = 0;
    std::string report; // what patch said
};

// patch -F0 on `target` (forced, so that it never guesses a direction).
SPeerResult gnu_patch(const vindle_test::TempDir& dir, const std::string& target,
                      const std::string& patch, bool reversed)
{
    write_file(dir.file("t"), target);
    write_file(dir.file("p"), patch);
    const std::string out = run_command("cd " + shell_quoted(dir.path) +
                                        " && rm -f out t.rej && patch -f -F0 " +
                                        (reversed ? "-R " : "") + "-o out t < p 2>&1");
    SPeerResult result;
    result.text = read_file(dir.file("out"));
    result.report = out;
    for (size_t at = out.find("FAILED"); at != std::string::npos; at = out.find("FAILED", at + 1))
        ++result.failed_hunks;
    return result;
}

// Where two texts part, with a line of each around it.
std::string first_difference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t begin = from == std::string::npos ? 0 : from + 1;
    return "at byte " + std::to_string(at) + ":\n  " + a.substr(begin, 60) + "\n  " +
           b.substr(begin, 60);
}

// Distinct lines with edits every few lines (every hunk matches at one place only).
std::string variant(const vindle_test::Lines& lines, std::mt19937& rng, int kind)
{
    std::vector<std::string> out(lines.begin(), lines.end());
    if (kind == 1) // displaced
        for (unsigned k = 1 + rng() % 6; k > 0; --k)
            out.insert(out.begin(), "top " + std::to_string(k));
    if (kind == 2) // a few lines dropped or damaged in the middle
        for (int k = 0; k < 3; ++k)
        {
            const size_t at = 5 + rng() % (out.size() - 10);
            if (rng() % 2)
                out.erase(out.begin() + long(at));
            else
                out[at] = "damaged " + std::to_string(k);
        }
    std::string text;
    for (const auto& line : out)
        text += line + "\n";
    return text;
}
} // namespace

TEST(ZubUnixDiffApplyPeer, PlacesAndRejectsAsGnuPatch)
{
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::mt19937 rng(43);
    int rejections = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed)
    {
        const auto pair = vindle_test::edited_family(seed, 120, 0.06);
        std::string a, b;
        for (const auto& line : pair.a)
            a += line + "\n";
        for (const auto& line : pair.b)
            b += line + "\n";
        for (int32_t context : {1, 3})
        {
            const auto patch = prepared(a, b, 2, context);
            if (patch.items.nb_elem() == 0)
                continue; // patch finds only garbage in a patch without runs
            const std::string text = written(patch, 2, context);
            // patch rejects a whole run where an item of it does not match; items are
            // placed one by one here, so damage is compared on runs of one item only.
            bool one_item_runs = true;
            for (uint32_t i = 0; i < patch.items.nb_elem(); ++i)
                one_item_runs = one_item_runs && !patch.items[i].continues_in_run;
            // patch also keeps a run with less context before it than after it at the top
            // of the file; here such an item moves with the rest of the text.
            const bool anchored = patch.items.nb_elem() > 0 &&
                                  patch.items[0].sides[0].leading_context.Count() < context;
            for (int kind = 0; kind < (one_item_runs ? 3 : 2); ++kind)
                for (bool reversed : {false, true})
                {
                    if (kind == 1 && anchored)
                        continue;
                    const auto& source = reversed ? pair.b : pair.a;
                    const std::string target = variant(source, rng, kind);
                    const SPeerResult gnu = gnu_patch(dir, target, text, reversed);
                    CombStorage<unsigned long> rejected;
                    const std::string mine =
                        applied(target, patch.items, reversed, 1000, 0, &rejected);
                    EXPECT_TRUE(gnu.text == mine)
                        << "seed " << seed << " context " << context << " kind " << kind
                        << " reversed " << reversed << "\n"
                        << first_difference(gnu.text, mine) << "\n"
                        << gnu.report;
                    EXPECT_EQ(gnu.failed_hunks > 0, rejected.nb_elem() > 0)
                        << "seed " << seed << " context " << context << " kind " << kind
                        << " reversed " << reversed;
                    rejections += int(rejected.nb_elem());
                }
        }
    }
    EXPECT_GT(rejections, 0);
}
