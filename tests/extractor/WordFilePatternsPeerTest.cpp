// The reader's 33 patterns through Zub::RegularExpression (case-insensitive, searched with
// the anchoring match flag) against Python's re with IGNORECASE and re.match, which runs its
// own transcription of the patterns: for every line of the table, match or no match and the
// text of every group must agree.
#include "extractor/WordFilePatterns.h"

#include "Zub/zublib/text/ZubRegularExpression.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace RadOrideDuve::WordFile::Patterns;

namespace
{
// The place of a pattern in this vector is the number that opens each result line, so the order
// here (line patterns, quoted item, slash with non-letters, settings) has to be the order in which
// the peer script numbers its own transcription.
std::vector<const char*> all_patterns()
{
    std::vector<const char*> patterns(std::begin(line_patterns), std::end(line_patterns));
    patterns.push_back(quoted_item_pattern);
    patterns.push_back(slash_non_letters_pattern);
    patterns.insert(patterns.end(), std::begin(setting_patterns), std::end(setting_patterns));
    return patterns;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Taken as unsigned, since a byte above 0x7f could be negative as plain char and would index
    // before the digits.
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "." : out;
}

// The lines of the table, as the peer script splits them.
std::vector<std::string> table_lines(const std::string& path)
{
    // Binary mode keeps carriage returns and other bytes as they are in the table, because the
    // other side reads the same path by itself.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    std::istringstream split(content.str());
    while (std::getline(split, line, '\n'))
        lines.push_back(line);
    return lines;
}
} // namespace

TEST(WordFilePatternsPeerTest, SameMatchesAndGroupsAsPythonRe)
{
    const std::string path = vindle_test::data_path("wordfile/peer-lines.txt");
    const std::vector<std::string> lines = table_lines(path);
    // An unreadable table gives no lines at all, and a comparison of nothing would prove nothing.
    ASSERT_GE(lines.size(), 100u);
    const std::vector<const char*> patterns = all_patterns();
    // Ties the vector to the count in the header, so a pattern added there but not to
    // all_patterns() stops the test.
    ASSERT_EQ(patterns.size(), std::size_t(count));

    std::string ours;
    for (std::size_t p = 0; p < patterns.size(); ++p)
    {
        Zub::RegularExpression expression;
        ASSERT_EQ(expression.compile(ZubDescStr(patterns[p], ZUB_STR_END, ZubEnc::utf8),
                                     Zub::RegularExpression::case_insensitive)
                      .code(),
                  0)
            << patterns[p];
        for (std::size_t n = 0; n < lines.size(); ++n)
        {
            const ZubDescStr text(lines[n].data(), lines[n].size(), ZubEnc::utf8);
            Zub::RegularExpression::Ranges ranges;
            ours += std::to_string(p) + " " + std::to_string(n);
            // With this flag a match must begin at the first byte, as with re.match, but need not
            // reach the end of the line.
            if (!expression.search(text, &ranges, Zub::RegularExpression::continuous))
            {
                ours += " N\n";
                continue;
            }
            ours += " M";
            for (unsigned long g = 0; g < ranges.nb_elem(); ++g)
            {
                // The largest start value marks a group without a match; it must be caught before
                // substr, which throws for a start beyond the end.
                if (ranges[g].start == std::numeric_limits<unsigned long long>::max())
                    ours += " -";
                else
                    ours += " " + hex(lines[n].substr(ranges[g].start, ranges[g].length));
            }
            ours += "\n";
        }
    }

    const std::string script = std::string(VINDLE_SOURCE_DIR) + "/tests/extractor/wordfile_patterns_peer.py";
    // Our text ends every record with a line end, so one is added here to make the two sizes
    // comparable.
    const std::string theirs = vindle_test::run("/usr/bin/python3 " + vindle_test::shell_quoted(script) +
                                                " " + vindle_test::shell_quoted(path)) +
                               "\n";
    // Line by line, so that a difference names its pattern and line.
    std::istringstream a(ours), b(theirs);
    std::string x, y;
    int differences = 0;
    // The loop ends with the shorter text or after 20 differences.
    while (std::getline(a, x) && std::getline(b, y) && differences < 20)
        if (x != y)
        {
            ADD_FAILURE() << "ours:   " << x << "\npython: " << y;
            ++differences;
        }
    // Catches records that only one side has, which the loop above never reaches.
    EXPECT_EQ(ours.size(), theirs.size());
}
