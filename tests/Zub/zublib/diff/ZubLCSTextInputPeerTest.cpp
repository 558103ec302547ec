// Line equality against outside oracles: a python3 reference of the line cursor on random
// lines and switch sets, and GNU diff's switches where they mean the same.
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using SOptions = ZubLCSTextInput::SOptions;

ZubDescStr text(const std::string& s)
{
    return ZubDescStr(s.data(), s.size(), ZubEnc::utf8);
}

// An empty string becomes "-", since the answers are read back with >>, which skips blanks and
// could not see an empty field. The loop takes each byte as unsigned char, so bytes from 0x80 up
// index the digits correctly.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out.empty() ? "-" : out;
}

// Takes the low six bits, one for each switch, so rng() % 64 reaches each combination. switches_of
// lists the switches in the same order, lowest bit first: options_of(5) prints as "101000".
SOptions options_of(unsigned bits)
{
    SOptions o;
    o.match_whitespaces_at_start = bits & 1;
    o.match_whitespaces_in_middle = bits & 2;
    o.match_whitespaces_at_end = bits & 4;
    o.blank_lines_as_empty_lines = bits & 8;
    o.match_case = bits & 16;
    o.match_line_endings = bits & 32;
    return o;
}

std::string switches_of(const SOptions& o)
{
    std::string s;
    for (bool b : {o.match_whitespaces_at_start, o.match_whitespaces_in_middle,
                   o.match_whitespaces_at_end, o.blank_lines_as_empty_lines, o.match_case,
                   o.match_line_endings})
        s += b ? '1' : '0';
    return s;
}
} // namespace

TEST(ZubLCSTextInputPeer, CursorAgreesWithPythonReference)
{
    // The fixed seed makes the lines and switches the same on each run. The pairs of the second
    // loop come from the same generator, so one more draw here changes those as well.
    std::mt19937 rng(17);
    const char body[] = {'a', 'A', ' ', '\t'};
    // The body characters hold neither CR nor LF, so a line has at most one line end, and it is
    // the last thing in it.
    const char* endings[] = {"", "\n", "\r\n", "\r"};
    std::vector<std::string> lines;
    std::vector<SOptions> options;
    std::string request;
    for (int i = 0; i < 3000; ++i)
    {
        std::string line;
        // At most six characters out of four kinds keep the lines so alike that random pairs are
        // often equal under some switches.
        const int length = int(rng() % 7);
        for (int k = 0; k < length; ++k)
            line += body[rng() % 4];
        line += endings[rng() % 4];
        lines.push_back(line);
        options.push_back(options_of(rng() % 64));
        request += switches_of(options.back()) + " " + hex(line) + "\n";
    }
    // The request goes through a file to the script's standard input, one line of switches and hex
    // text per case. The file has to live until the command has run.
    vindle_test::TempFile input(request);
    const std::string script = vindle_test::data_path("diff/line_cursor_reference.py");
    std::istringstream answers(vindle_test::run("python3 " + vindle_test::shell_quoted(script) +
                                                " < " + vindle_test::shell_quoted(input.path)));
    const STextDiffSideOptions side;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string expected_text;
        uint32_t expected_hash = 0;
        // A missing or malformed answer ends the test at once, as the answers after it could no
        // longer be matched with their lines.
        ASSERT_TRUE(answers >> expected_text >> expected_hash) << i;
        const std::string mine = utf8_text(
            ZubLCSTextInput::get_significant_text(text(lines[i]), options[i], side));
        uint64_t end = 0;
        EXPECT_EQ(expected_text, hex(mine)) << switches_of(options[i]) << " " << hex(lines[i]);
        EXPECT_EQ(expected_hash, ZubLCSTextInput::hash_line(text(lines[i]), end, options[i], side))
            << switches_of(options[i]) << " " << hex(lines[i]);
    }

    // Lines that agree on having a line end are equal exactly when their significant texts
    // are (with one line end and one without, the detailed comparison calls them equal).
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        const std::string& a = lines[i];
        // b may be any line, even a itself, and both are compared under the switches drawn for a.
        const std::string& b = lines[rng() % lines.size()];
        auto has_end = [](const std::string& s) {
            return !s.empty() && (s.back() == '\n' || s.back() == '\r');
        };
        if (has_end(a) != has_end(b))
            continue;
        const SOptions& o = options[i];
        // These two serve the comparison alone. The significant texts are taken from fresh
        // strings, so nothing the comparison does to its arguments can reach them.
        ZubDescStr one = text(a), two = text(b);
        const bool equal = ZubLCSTextInput::compare_lines(one, two, o, side, side) == 0;
        const bool same_text = utf8_text(ZubLCSTextInput::get_significant_text(text(a), o, side)) ==
                               utf8_text(ZubLCSTextInput::get_significant_text(text(b), o, side));
        EXPECT_EQ(same_text, equal) << switches_of(o) << " " << hex(a) << " " << hex(b);
    }
}

TEST(ZubLCSTextInputPeer, GnuDiffSwitchesWhereTheyMeanTheSame)
{
    SOptions no_case;
    no_case.match_case = false;
    SOptions no_end;
    no_end.match_whitespaces_at_end = false;
    // GNU diff's -b ignores blanks at the line end as well as their amount elsewhere, so it takes
    // two switches to match. No case starts with blanks, where match_whitespaces_at_start keeps
    // its default.
    SOptions no_amount;
    no_amount.match_whitespaces_in_middle = false;
    no_amount.match_whitespaces_at_end = false;
    const SOptions defaults;
    // Each flag is paired with the options that mean the same for these lines. Some pairs must
    // stay different: -Z leaves "x y" and "x  y" apart, and -b ignores the amount of blanks but
    // not their presence, so "ab" differs from "a b".
    const struct
    {
        const char* flag;
        SOptions options;
        const char* a;
        const char* b;
    } cases[] = {
        {"-i", no_case, "Hello World\n", "hello world\n"}, {"-i", no_case, "abc\n", "abd\n"},
        {"-Z", no_end, "x  \n", "x\n"},                   {"-Z", no_end, "x \t\n", "x\n"},
        {"-Z", no_end, "x y\n", "x  y\n"},                {"--strip-trailing-cr", defaults, "x\r\n", "x\n"},
        {"-b", no_amount, "a  b\n", "a b\n"},             {"-b", no_amount, "a\tb \n", "a b\n"},
        {"-b", no_amount, "ab\n", "a b\n"},               {"-b", no_amount, "a b\n", "a c\n"},
    };
    const STextDiffSideOptions side;
    for (const auto& c : cases)
    {
        vindle_test::TempFile a(c.a), b(c.b);
        // If no status were stored, -1 would fail the assertion below, as its exit code reads as
        // 255.
        int status = -1;
        vindle_test::run_command(std::string("diff -q ") + c.flag + " " + a.path + " " + b.path +
                                     " > /dev/null",
                                 &status);
        // The status is a wait status, not an exit code: diff's exit 1 for differing files has to
        // be taken out with WEXITSTATUS. Exit 2 means trouble and must not pass as "different".
        ASSERT_TRUE(status == 0 || WEXITSTATUS(status) == 1) << c.flag;
        const bool gnu_equal = status == 0;
        ZubDescStr one = text(c.a), two = text(c.b);
        EXPECT_EQ(gnu_equal, ZubLCSTextInput::compare_lines(one, two, c.options, side, side) == 0)
            << c.flag << " '" << c.a << "' '" << c.b << "'";
    }
}
