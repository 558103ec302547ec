// Patch export of a text comparison: the couples of two roles, the fresh comparison, headers
// and dates, the command line's patch settings, and patches checked against GNU patch and
// git apply; conflict-free merges checked against diff3 and git merge-file.
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextOutputFixture.h"

#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <random>
#include <regex>
#include <sstream>

using namespace text_output_test;
using vindle_test::run_command;
using vindle_test::shell_quoted;

namespace
{
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Related texts: lines kept, dropped, replaced or inserted.
// `latin1`: the accented letters as Latin-1 bytes, else in UTF-8.
std::pair<std::string, std::string> random_pair(std::mt19937& rng, int lines, bool final_end,
                                                bool latin1)
{
    const std::string e = latin1 ? "\xE9" : "\xC3\xA9";
    std::string a, b;
    for (int i = 0; i < lines; ++i)
    {
        const std::string line = "line " + std::to_string(i) + " " + e + "t" + e + "\n";
        const unsigned pick = rng() % 10;
        a += line;
        if (pick == 0)
            continue;
        if (pick == 1)
            b += "changed " + std::to_string(i) + "\n";
        else
            b += line;
        if (pick == 2)
            b += "inserted " + std::to_string(i) + "\n";
    }
    if (!final_end)
    {
        a.pop_back();
        b.pop_back();
    }
    return {a, b};
}
} // namespace

TEST_F(TextOutput, PatchRolesAndCouples)
{
    const std::string a = "one\ntwo\nthree\n", b = "one\n2\nthree\n";
    auto diff2 = open(gui_type_diff2, {a, b});
    auto patch_of = [&](ZPVindleTextDocument& document, std::int32_t first, std::int32_t second)
    {
        CZUBList<ZubDescStr> lines;
        const ZubError code =
            document.build_patch(first, second, {0, 0}, 65001, lines, &ui);
        std::string text;
        for (auto it = lines.Begin(); it != lines.End(); ++it)
            text += str(*it);
        return std::make_pair(code.code(), text);
    };
    // Normal format: the header lines, then the commands, every line ended by LF.
    auto forward = patch_of(*diff2, 0, 1);
    ASSERT_EQ(0, forward.first);
    EXPECT_NE(std::string::npos, forward.second.find("2c2\n< two\n---\n> 2\n")) << forward.second;
    // Right then left: the same couple reversed.
    auto backward = patch_of(*diff2, 1, 0);
    ASSERT_EQ(0, backward.first);
    EXPECT_NE(std::string::npos, backward.second.find("2c2\n< 2\n---\n> two\n"))
        << backward.second;
    EXPECT_EQ(0u, backward.second.find("Left file: " + dir.path)) << backward.second;
    // Ancestor and left of a two-way comparison: no patch at all, as for texts without
    // differences (patch programs refuse header lines without hunks).
    auto empty = patch_of(*diff2, 2, 0);
    ASSERT_EQ(0, empty.first);
    EXPECT_EQ("", empty.second);
    EXPECT_EQ("", patch_of(*open(gui_type_diff2, {a, a}), 0, 1).second);

    // Left and result of a merge: compared afresh, lines only and without ignorable lines,
    // though the document ignores lines starting with "#".
    ZPVDTextFileTypeOptions* file_type = fnGetTextFileTypeOptions(*set);
    file_type->ignorable_text.ignore_lines_matching = u8("^#");
    auto merge = open(gui_type_merge2, {"x\n# a\ny\n", "x\n# a\ny\n"});
    merge->get_state_w().side_texts[3] = u8("x\n# b\ny\n");
    merge->get_state_w().side_loaded[3] = true;
    auto fresh = patch_of(*merge, 0, 3);
    ASSERT_EQ(0, fresh.first);
    EXPECT_NE(std::string::npos, fresh.second.find("< # a\n---\n> # b\n")) << fresh.second;
    EXPECT_NE(std::string::npos, fresh.second.find("Right file: result\t")) << fresh.second;

    // A document never compared: the engine's 1003 for a couple.
    auto never = open(gui_type_diff2, {a, b}, false);
    EXPECT_EQ(1003, patch_of(*never, 0, 1).first);
}

TEST_F(TextOutput, PatchHeaders)
{
    const std::string left_path = file("old\n", "a.txt");
    auto document = open_paths(gui_type_merge2, {left_path, file("new\n", "b.txt")});
    const auto options = patch_options(0, 3, 2, 3);
    const SOutput out = output(*document, 3, encoded(28591), nullptr, options.pointer());
    ASSERT_EQ(0, out.code) << out.message;
    const std::vector<std::string> lines = lines_of(out.bytes);
    ASSERT_GE(lines.size(), 2u);
    // A URL: its path and the file's date; the result without URL: its label and now.
    const std::regex dated("^--- " + dir.path + "/a\\.txt\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}.*");
    EXPECT_TRUE(std::regex_match(lines[0], dated)) << lines[0];
    const std::string now_year = run_command("date -u +%Y").substr(0, 4);
    EXPECT_EQ(0u, lines[1].find("+++ result\t" + now_year)) << lines[1];
    // Nothing after the last hunk.
    EXPECT_EQ("\n-old\n", out.bytes.substr(out.bytes.size() - 6)) << out.bytes;

    // A deleted source: dated at the epoch.
    std::remove(left_path.c_str());
    auto& metadata = document->get_state_w().sources_cache[0].metadata;
    metadata.deleted = true;
    metadata.flags |= IZPDCFileSystemItem::SFileMetaData::present_deleted;
    SPatchSideHeader header;
    document->get_patch_side_header(header, 0);
    EXPECT_EQ(0, ZubDate::compare(ZubDate::from_time_t(0, true), header.date));
}

TEST_F(TextOutput, CommandLinePatchSettings)
{
    const std::string a = file("1\n2\n3\n4\n5\n6\n7\n8\n", "a.txt");
    const std::string b = file("1\n2\n3\n4\nfive\n6\n7\n8\n", "b.txt");
    auto document = open_paths(gui_type_diff2, {a, b});
    struct Case
    {
        const char* flag;
        std::int32_t format, context;
        std::vector<std::string> expected; // the lines after the two header lines
        const char* first_header;
    };
    const Case cases[] = {
        {"-u", 2, 3, {"@@ -2,7 +2,7 @@", " 2", " 3", " 4", "-5", "+five", " 6", " 7", " 8"}, "--- "},
        {"-U 0", 2, 0, {"@@ -5 +5 @@", "-5", "+five"}, "--- "},
        {"--normal", 0, 3, {"5c5", "< 5", "---", "> five"}, "Left file: "},
        {"-c", 1, 3, {"***************", "*** 2,8 ****", "  2", "  3", "  4", "! 5", "  6",
                      "  7", "  8", "--- 2,8 ----", "  2", "  3", "  4", "! five", "  6", "  7",
                      "  8"}, "*** "},
    };
    for (const Case& c : cases)
    {
        const auto options = patch_options(0, 1, c.format, c.context);
        const SOutput out = output(*document, 3, encoded(28591), nullptr, options.pointer());
        ASSERT_EQ(0, out.code) << c.flag;
        std::vector<std::string> lines = lines_of(out.bytes);
        ASSERT_GE(lines.size(), 2u) << c.flag;
        EXPECT_EQ(0u, lines[0].find(std::string(c.first_header) + a)) << c.flag << lines[0];
        EXPECT_NE(std::string::npos, lines[1].find(b)) << c.flag << lines[1];
        lines.erase(lines.begin(), lines.begin() + 2);
        EXPECT_EQ(c.expected, lines) << c.flag << "\n" << out.bytes;
    }
    // Without patch options: the options set's (unified, 3 lines, left to right).
    const SOutput out = output(*document, 3, encoded(28591));
    ASSERT_EQ(0, out.code);
    EXPECT_NE(std::string::npos, out.bytes.find("@@ -2,7 +2,7 @@")) << out.bytes;
}

// Every format and context 0, 1 and 3, with and without a final line end, in 28591 and
// 65001: GNU patch rebuilds each text from the other; git apply accepts the unified ones.
TEST_F(TextOutput, PatchesAgainstGnuPatchAndGitApply)
{
    std::mt19937 rng(90);
    int checked = 0;
    for (bool final_end : {true, false})
        for (int round = 0; round < 2; ++round)
        {
            for (EEncoding encoding : {EEncoding(28591), EEncoding(65001)})
            {
            // The files in the patch's encoding.
            const auto [a, b] = random_pair(rng, 60, final_end, encoding == 28591);
            const std::string pa = file(a, "a.txt"), pb = file(b, "b.txt");
            auto document = open_paths(gui_type_diff2, {pa, pb});
                for (std::int32_t format : {0, 1, 2})
                    for (std::int32_t context : {0, 1, 3})
                        for (bool reversed : {false, true})
                        {
                            if (format == 0 && context != 3)
                                continue;
                            const auto options =
                                patch_options(reversed ? 1 : 0, reversed ? 0 : 1, format, context);
                            const SOutput out =
                                output(*document, 3, encoded(encoding), nullptr, options.pointer());
                            ASSERT_EQ(0, out.code) << out.message;
                            const std::string patch = file(out.bytes, "p.diff");
                            const std::string label = "format " + std::to_string(format) +
                                                      " context " + std::to_string(context) +
                                                      " encoding " + std::to_string(encoding) +
                                                      (reversed ? " reversed" : "") +
                                                      (final_end ? "" : " no final end");
                            const std::string from = reversed ? pb : pa, to = reversed ? pa : pb;
                            const std::string result = dir.path + "/out.txt";
                            std::remove(result.c_str());
                            int status = -1;
                            const std::string said = run_command(
                                "cd " + shell_quoted(dir.path) + " && patch -s -o out.txt " +
                                    shell_quoted(from) + " < p.diff 2>&1 && cmp out.txt " +
                                    shell_quoted(to) + " 2>&1",
                                &status);
                            EXPECT_EQ(0, status) << label << "\n" << said << out.bytes;
                            // Structural lines end with LF in every encoding, so git reads
                            // every unified patch.
                            if (format == 2)
                            {
                                // git wants the file's relative name in both headers.
                                std::string relative = std::regex_replace(
                                    out.bytes, std::regex("(^|\n)(---|\\+\\+\\+) [^\t]*\t"),
                                    "$1$2 " + std::string(reversed ? "b.txt" : "a.txt") + "\t");
                                vindle_test::write_file(patch, relative);
                                const std::string git = run_command(
                                    "cd " + shell_quoted(dir.path) +
                                        " && git apply --check -p0 " +
                                        (context == 0 ? "--unidiff-zero " : "") + "p.diff 2>&1",
                                    &status);
                                EXPECT_EQ(0, status) << label << "\n" << git << relative;
                            }
                            ++checked;
                        }
            }
        }
    EXPECT_EQ(4 * 2 * (7 * 2), checked);
}

// Three-way merges without conflicts: the written result equals diff3 -m -E and
// git merge-file -p --diff3 byte for byte.
TEST_F(TextOutput, ConflictFreeMergesAgainstDiff3AndGit)
{
    std::mt19937 rng(9090);
    for (int round = 0; round < 6; ++round)
    {
        std::string ancestor, left, right;
        for (int i = 0; i < 80; ++i)
        {
            const std::string line = "line " + std::to_string(i) + "\n";
            ancestor += line;
            const unsigned pick = rng() % 12;
            // Changes on one side only, at distinct places, so that nothing conflicts.
            left += (pick == 0 && i % 4 == 0) ? "left " + std::to_string(i) + "\n"
                    : (pick == 1 && i % 4 == 0) ? ""
                                                : line;
            right += (pick == 2 && i % 4 == 2) ? "right " + std::to_string(i) + "\n" + line
                     : (pick == 3 && i % 4 == 2) ? ""
                                                 : line;
        }
        if (round % 2)
        {
            ancestor.pop_back();
            left.pop_back();
            right.pop_back();
        }
        const std::string pa = file(ancestor, "o.txt"), pl = file(left, "l.txt"),
                          pr = file(right, "r.txt");
        auto document = open_paths(gui_type_merge3, {pl, pr, pa});
        ASSERT_EQ(0u, document->get_state().engine.get_context()->conflicts.nb_elem()) << round;
        const SOutput out = output(*document, 0);
        ASSERT_EQ(0, out.code) << out.message;
        int status = -1;
        const std::string diff3 = run_command(
            "diff3 -m -E " + shell_quoted(pl) + " " + shell_quoted(pa) + " " + shell_quoted(pr),
            &status);
        EXPECT_EQ(0, status) << round;
        EXPECT_EQ(diff3, out.bytes) << round;
        const std::string git = run_command("git merge-file -p --diff3 " + shell_quoted(pl) + " " +
                                                shell_quoted(pa) + " " + shell_quoted(pr),
                                            &status);
        EXPECT_EQ(0, status) << round;
        EXPECT_EQ(git, out.bytes) << round;
    }
}
