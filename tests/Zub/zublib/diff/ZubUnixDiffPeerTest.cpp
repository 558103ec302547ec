// The patch writer against GNU patch, git apply and GNU diff: written patches apply and
// rebuild the new file in every format, context size and ending; on distinct lines the
// text equals diff's; edit counts match diff's and git's on large files.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/diff/ZubLCSTextArrayInput.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

using vindle_test::run_command;
using vindle_test::shell_quoted;

namespace
{
using vindle_test::write_file;
using ScratchDir = vindle_test::TempDir;

// The patch between two byte texts (Latin-1 unless `encoding` says otherwise for the
// patch's structural lines).
std::string make_patch(const std::string& a, const std::string& b, int32_t format,
                       int32_t context, int32_t encoding, const std::string& name_a,
                       const std::string& name_b, bool dated = false)
{
    // The two inputs below are given pointers to these arrays, and prepare_patch reads the arrays
    // again after the comparison, so they must outlive both steps.
    ZubTextArray old_text, new_text;
    auto latin1 = [](const std::string& s) {
        return ZubDescStr(reinterpret_cast<const uint8_t*>(s.data()), s.size(), EEncoding(28591));
    };
    old_text.set_text(latin1(a));
    new_text.set_text(latin1(b));
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> lines(
        new ZubLineComparator(ZubLCSTextInput::SOptions()));
    ZubSmartPtr<ZubLCSTextArrayInput> left(new ZubLCSTextArrayInput), right(new ZubLCSTextArrayInput);
    left->set_array(&old_text, false, false);
    right->set_array(&new_text, false, false);
    left->comparator = lines;
    right->comparator = lines;
    left->side_options.prepare();
    right->side_options.prepare();
    // Line ends take part, so that a changed line end is a changed line.
    ZubLCSTextInput::SOptions exact;
    exact.match_line_endings = true;
    ZubSmartPtr<ZubLCSTextArrayInput::Comparator> strict(new ZubLineComparator(exact));
    left->comparator = strict;
    right->comparator = strict;
    ZubLCSDiff engine;
    CombStorage<ZubLCSDiff::SChange> changes;
    // This helper returns a value, so gtest's ASSERT macros cannot be used in it. A failure is
    // recorded and fails the calling test, but the function goes on and still returns some text.
    EXPECT_EQ(0, engine.compute_difference(*left, *right, changes));
    ZubUnixDiff::SPatch patch;
    const ZubUnixDiff::SWriterOptions options{format, context};
    // This call fills in the items alone. Encoding, names and dates are set on the patch
    // afterwards and must be in place before write_patch runs.
    EXPECT_EQ(0, ZubUnixDiff::prepare_patch(old_text, new_text, changes, options, false, patch.items));
    patch.encoding = encoding;
    patch.left_name = latin1(name_a);
    patch.right_name = latin1(name_b);
    if (dated)
    {
        patch.left_date = ZubDate::from_time_t(1704164645, false);
        patch.right_date = ZubDate::from_time_t(1704164700, false);
    }
    // The writer hands over its text in ordered pieces. Their raw bytes are joined without
    // conversion, because the other programs must see exactly what the writer produced.
    CZUBList<ZubDescStr> pieces;
    EXPECT_EQ(0, ZubUnixDiff::write_patch(options, patch, pieces));
    std::string out;
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        out.append(reinterpret_cast<const char*>(it->get_data()), size_t(it->get_byte_length()));
    return out;
}

// Random related texts: lines kept, dropped, replaced or inserted, some repeated, with or
// without a final line end, with LF or CR LF line ends.
std::pair<std::string, std::string> random_pair(std::mt19937& rng, bool crlf = false)
{
    const std::string eol = crlf ? "\r\n" : "\n";
    std::vector<std::string> a;
    const int n = int(rng() % 25);
    // About one line in six is the plain word "same". Such repeated lines give the comparison
    // several ways to match, while the numbered lines are unique within the old text.
    for (int i = 0; i < n; ++i)
        a.push_back(rng() % 6 ? "line " + std::to_string(i) : "same");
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
        // else dropped
    }
    auto join = [&](const std::vector<std::string>& lines, bool final_end) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i + 1 < lines.size() || final_end ? eol : "");
        return text;
    };
    // The elements of a braced list are evaluated from left to right, so the two draws for the
    // final line ends come in a fixed order and a seed gives the same pair each time. Each text
    // lacks its final line end in about one case of three.
    return {join(a, rng() % 3 != 0), join(b, rng() % 3 != 0)};
}

bool applies_with_patch(const ScratchDir& dir, const std::string& a, const std::string& b,
                        const std::string& patch, const char* flags = "")
{
    write_file(dir.file("old"), a);
    write_file(dir.file("new"), b);
    write_file(dir.file("p"), patch);
    int status = -1;
    // The output of an earlier round is removed first, so that it cannot satisfy cmp. The steps
    // are joined by &&, so status 0 means that patch succeeded and that the rebuilt file equals
    // new byte for byte. With -o the file old stays unchanged.
    run_command("cd " + shell_quoted(dir.path) + " && rm -f out && patch -s " + flags +
                    " -o out old < p > /dev/null 2>&1 && cmp -s out new",
                &status);
    return status == 0;
}

bool git_accepts(const ScratchDir& dir, const std::string& a, const std::string& patch,
                 bool zero_context)
{
    // The file has to be called f, the name that the callers put into the patch headers, because
    // -p0 uses that name as it stands.
    write_file(dir.file("f"), a);
    write_file(dir.file("p"), patch);
    int status = -1;
    // With --check git changes nothing, so this tells whether the patch is accepted, not what it
    // would produce. Git refuses changes without context lines unless --unidiff-zero is given.
    run_command("cd " + shell_quoted(dir.path) + " && git apply --check -p0 " +
                    (zero_context ? "--unidiff-zero " : "") + "p > /dev/null 2>&1",
                &status);
    return status == 0;
}
} // namespace

TEST(ZubUnixDiffPeer, GnuPatchRebuildsTheNewFile)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::mt19937 rng(23);
    for (int round = 0; round < 60; ++round)
    {
        const auto [a, b] = random_pair(rng);
        if (a == b)
            continue; // no change: patch finds nothing to apply
        for (int32_t format : {0, 1, 2})
            for (int32_t context : {0, 1, 3})
            {
                if (format == 0 && context != 0)
                    continue;
                // Odd rounds label the patch Latin-1 and even rounds US-ASCII. The texts and names
                // are plain ASCII, so GNU patch must accept both.
                const int32_t encoding = round % 2 ? 28591 : 20127;
                const std::string patch = make_patch(a, b, format, context, encoding, "old", "new");
                EXPECT_TRUE(applies_with_patch(dir, a, b, patch))
                    << "format " << format << " context " << context << "\n"
                    << patch;
            }
    }
}

TEST(ZubUnixDiffPeer, GitApplyAcceptsUnifiedPatches)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::mt19937 rng(29);
    for (int round = 0; round < 30; ++round)
    {
        const auto [a, b] = random_pair(rng);
        if (a == b)
            continue;
        for (int32_t context : {0, 1, 3})
        {
            const std::string patch = make_patch(a, b, 2, context, 28591, "f", "f", round % 2);
            EXPECT_TRUE(git_accepts(dir, a, patch, context == 0)) << patch;
        }
    }
}

TEST(ZubUnixDiffPeer, Utf8PatchesWithCrLfStructuralLines)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::mt19937 rng(31);
    for (int round = 0; round < 30; ++round)
    {
        const bool crlf = round % 2;
        const auto [a, b] = random_pair(rng, crlf);
        if (a == b)
            continue;
        const std::string patch = make_patch(a, b, 2, 3, 65001, "f", "f");
        // The marker appears when a line without its line end is part of the patch. It selects the
        // checks: LF patches with it go through GNU patch alone, and CR LF patches with it are not
        // applied at all.
        const bool marker = patch.find("No newline") != std::string::npos;
        if (!crlf)
        {
            EXPECT_TRUE(applies_with_patch(dir, a, b, patch)) << patch;
            if (!marker)
            {
                EXPECT_TRUE(git_accepts(dir, a, patch, false)) << patch;
            }
        }
        else if (!marker)
        {
            // Without --binary GNU patch may strip the CR characters from a patch, and the rebuilt
            // file would then differ from the new one in its line ends.
            EXPECT_TRUE(applies_with_patch(dir, a, b, patch, "--binary")) << patch;
            EXPECT_TRUE(git_accepts(dir, a, patch, false)) << patch;
        }
    }
}

namespace
{
// diff's output without its two header lines (the writer leaves out a count of 1 as diff
// does, so ranges compare as written).
std::string gnu_body(const std::string& output, bool unified)
{
    std::istringstream in(output);
    std::string line, out;
    int skipped = 0;
    while (std::getline(in, line))
    {
        if (skipped < 2 && unified)
        {
            ++skipped;
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// Cuts the first two lines whatever the format, so it relies on the writer opening a normal patch
// with two lines as well. If there are fewer than two line ends, at is npos, npos + 1 wraps to 0
// and the whole text comes back.
std::string body_of(const std::string& patch)
{
    size_t at = patch.find('\n');
    at = patch.find('\n', at + 1);
    return patch.substr(at + 1);
}
} // namespace

TEST(ZubUnixDiffPeer, SameTextAsGnuDiffOnDistinctLines)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (uint64_t seed = 1; seed <= 6; ++seed)
    {
        const auto pair = vindle_test::edited_family(seed, 200 + seed * 50, 0.05 * double(seed));
        std::string a, b;
        for (const auto& line : pair.a)
            a += line + "\n";
        for (const auto& line : pair.b)
            b += line + "\n";
        write_file(dir.file("a"), a);
        write_file(dir.file("b"), b);
        const std::string files = shell_quoted(dir.file("a")) + " " + shell_quoted(dir.file("b"));
        for (int32_t context : {0, 1, 3})
        {
            // The header lines of diff carry the paths of the scratch files and their times, which
            // the writer is not given, so just the bodies are compared.
            const std::string gnu =
                gnu_body(run_command("diff -U " + std::to_string(context) + " " + files), true);
            EXPECT_EQ(gnu, body_of(make_patch(a, b, 2, context, 28591, "a", "b")))
                << "seed " << seed << " context " << context;
        }
        EXPECT_EQ(run_command("diff " + files), body_of(make_patch(a, b, 0, 0, 28591, "a", "b")))
            << "seed " << seed;
    }
}

TEST(ZubUnixDiffPeer, EditCountsOnLargeFamilies)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (double fraction : {0.01, 0.5})
    {
        const auto pair = vindle_test::edited_family(51, 100000, fraction);
        std::string a, b;
        for (const auto& line : pair.a)
            a += line + "\n";
        for (const auto& line : pair.b)
            b += line + "\n";
        const std::string patch = make_patch(a, b, 2, 3, 28591, "f", "f");
        // Counts removed plus inserted lines by their first character. No more than skip header
        // lines are left out, because a removed line "-- x" appears in the patch as "--- x" and
        // must still be counted once the headers are past.
        auto count = [](const std::string& text, int skip) {
            std::istringstream in(text);
            std::string line;
            uint64_t n = 0;
            int headers = 0;
            while (std::getline(in, line))
            {
                if (headers < skip && (line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0))
                {
                    ++headers;
                    continue;
                }
                n += !line.empty() && (line[0] == '-' || line[0] == '+');
            }
            return n;
        };
        const uint64_t mine = count(patch, 2);
        EXPECT_EQ(uint64_t(pair.optimal), mine);
        write_file(dir.file("a"), a);
        write_file(dir.file("b"), b);
        const std::string files = shell_quoted(dir.file("a")) + " " + shell_quoted(dir.file("b"));
        EXPECT_EQ(mine, count(run_command("diff -u " + files), 2));
        // Colour codes would stand before the sign at the start of a line, where count looks for
        // it, hence --no-color.
        EXPECT_EQ(mine, count(run_command("git diff --no-index --no-color " + files), 2));
        // This call also writes the file new, which cmp reads after git apply below, so it has to
        // come first.
        EXPECT_TRUE(applies_with_patch(dir, a, b, patch));
        write_file(dir.file("f"), a);
        write_file(dir.file("p"), patch);
        int status = -1;
        run_command("cd " + shell_quoted(dir.path) + " && git apply -p0 p && cmp -s f new", &status);
        EXPECT_EQ(0, status);
    }
}

TEST(ZubUnixDiffPeer, Latin1FilesAndContextTextAsGnuDiff)
{
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    // Latin-1 texts made by iconv: the stored lines keep their bytes.
    write_file(dir.file("a8"), "caf\xc3\xa9\nna\xc3\xafve\nsame\n\xc3\xa0 bient\xc3\xb4t\n");
    // The literal is split because a hex escape takes in all the hex digits that follow it:
    // "\xaff" would be read as one escape, not as the byte AF and the letter f.
    write_file(dir.file("b8"), "caf\xc3\xa9\nna\xc3\xaf" "f\nsame\n\xc3\xa0 bient\xc3\xb4t\nfin\n");
    const std::string a = vindle_test::run("iconv -f UTF-8 -t ISO-8859-1 " +
                                           shell_quoted(dir.file("a8"))) + "\n";
    const std::string b = vindle_test::run("iconv -f UTF-8 -t ISO-8859-1 " +
                                           shell_quoted(dir.file("b8"))) + "\n";
    // In the UTF-8 source each accented letter starts with the byte C3, while Latin-1 writes it as
    // one byte, E9 for the accented e. No C3 may therefore be left after the conversion.
    ASSERT_EQ(std::string::npos, a.find("\xc3"));
    for (int32_t format : {0, 1, 2})
        EXPECT_TRUE(applies_with_patch(dir, a, b, make_patch(a, b, format, 1, 28591, "old", "new")))
            << format;

    // Context format, where both sides of every run changed: the same text as diff -C.
    const std::string c = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n";
    const std::string d = "1\n2\nthree\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\nfourteen\n15\n16\n17\n18\n";
    write_file(dir.file("c"), c);
    write_file(dir.file("d"), d);
    for (int32_t context : {1, 3})
    {
        std::string gnu = run_command("diff -C " + std::to_string(context) + " " +
                                      shell_quoted(dir.file("c")) + " " + shell_quoted(dir.file("d")));
        gnu = gnu.substr(gnu.find('\n', gnu.find('\n') + 1) + 1);
        EXPECT_EQ(gnu, body_of(make_patch(c, d, 1, context, 28591, "c", "d"))) << context;
    }
}
