// The text comparison filter: its answers, whole-string amending as worked cases and
// against a python3 normaliser of the six switches, and packet filtering, which must give
// the text of the amended string whatever the packets.
#include "Zub/zublib/core/ZubAmendedStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextComparisonFilter.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vindle_test::utf8;
using vindle_test::utf8_of;
using SOptions = ZubLCSTextInput::SOptions;

// The options from six bits: bit 0 match_whitespaces_at_start, 1 in_middle, 2 at_end,
// 3 blank_lines_as_empty_lines, 4 match_case, 5 match_line_endings.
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

// What the amended string reads after `filter`.
std::string amended(const std::string& text, const SOptions& options)
{
    ZubTextComparisonFilter filter(options);
    ZubAmendedStr str(utf8(text));
    ZubSmartPtr<ZubTextFilter::SAmendingState> state;
    EXPECT_EQ(filter.filter(str, state), 0);
    EXPECT_FALSE(state);
    return utf8_of(str.materialise());
}

struct Piece
{
    std::string text;
    std::uint64_t start;
    std::uint64_t end;
    bool operator==(const Piece& other) const = default;
};
std::ostream& operator<<(std::ostream& out, const Piece& piece)
{
    return out << "\"" << piece.text << "\"[" << piece.start << "," << piece.end << ")";
}

// Pieces produced from `packets` fed one by one through get_next_packet, then the end of
// file; each packet must be used up (1039) before the next is given.
std::vector<Piece> packet_pieces(ZubTextComparisonFilter& filter,
                                 const std::vector<std::string>& packets, EEncoding encoding)
{
    std::vector<Piece> pieces;
    auto drain = [&](ZubDescStr input)
    {
        for (int guard = 0; guard < 10000; ++guard)
        {
            ZubDescStr output;
            std::uint64_t start = 99, end = 99;
            bool produced = false, identical = true, again = true;
            const int code =
                filter.get_next_packet(output, input, &start, &end, &produced, &identical, &again);
            EXPECT_TRUE(input.is_empty());
            if (code != 0)
            {
                EXPECT_FALSE(produced);
                return code;
            }
            EXPECT_TRUE(produced);
            EXPECT_FALSE(identical);
            pieces.push_back({utf8_of(output), start, end});
        }
        ADD_FAILURE() << "no end";
        return -1;
    };
    for (const std::string& packet : packets)
        EXPECT_EQ(drain(vindle_test::in(encoding, packet)), 1039);
    filter.set_end_of_file();
    EXPECT_EQ(drain(ZubDescStr()), 1);
    return pieces;
}

TEST(TextComparisonFilterTest, Answers)
{
    ZubTextComparisonFilter filter;
    EXPECT_EQ(filter.get_options(), SOptions());
    EXPECT_FALSE(filter.is_identity());
    EXPECT_FALSE(filter.is_editor_friend());
    EXPECT_FALSE(filter.is_reordering());
    SOptions o;
    o.match_line_endings = true;
    EXPECT_TRUE(ZubTextComparisonFilter(o).is_identity());
    o.match_case = false;
    EXPECT_FALSE(ZubTextComparisonFilter(o).is_identity());

    std::uint64_t start = 7, end = 8;
    std::int64_t difference = 9;
    ZubDescStr replacement, input = utf8("in");
    EXPECT_EQ(filter.get_next_edition_operation(start, end, replacement, input, difference), 1091);
}

TEST(TextComparisonFilterTest, WholeStringAmending)
{
    auto with = [](auto change)
    {
        SOptions o;
        change(o);
        return o;
    };
    struct Case
    {
        std::string text;
        SOptions options;
        std::string reads;
    };
    const Case cases[] = {
        {"a  b", with([](SOptions& o) { o.match_whitespaces_in_middle = false; }), "a b"},
        {"AB\r\n", with([](SOptions& o) { o.match_case = false; }), "ab\n"},
        {"x  \ny", with([](SOptions& o) { o.match_whitespaces_at_end = false; }), "x\ny"},
        {"  x", with([](SOptions& o) { o.match_whitespaces_at_start = false; }), "x"},
        {"   \n", with([](SOptions& o) { o.blank_lines_as_empty_lines = true; }), "\n"},
        {"a\r\nb", with([](SOptions& o) { o.match_line_endings = true; }), "a\r\nb"},
        {"a\rb\r\nc\n", SOptions(), "a\nb\nc\n"},
        {"\xC3\x89t\xC3\xA9", with([](SOptions& o) { o.match_case = false; }), "\xC3\xA9t\xC3\xA9"},
        {"x \t ", with([](SOptions& o) { o.match_whitespaces_at_end = false; }), "x"},
        {"\t\n  \r\n", with([](SOptions& o) { o.blank_lines_as_empty_lines = true; }), "\n\n"},
        {"", SOptions(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amended(c.text, c.options), c.reads) << c.text;

    // The codes behind "a  b" and "AB\r\n".
    ZubTextComparisonFilter middle(
        with([](SOptions& o) { o.match_whitespaces_in_middle = false; }));
    ZubAmendedStr str(utf8("a  b"));
    ZubSmartPtr<ZubTextFilter::SAmendingState> state;
    ASSERT_EQ(middle.filter(str, state), 0);
    EXPECT_EQ(str.get_value(0), 0u);
    EXPECT_EQ(str.get_value(1), 6u);
    EXPECT_EQ(str.get_value(2), 1u);
    EXPECT_EQ(str.get_value(3), 0u);

    ZubTextComparisonFilter lower(with([](SOptions& o) { o.match_case = false; }));
    ZubAmendedStr line(utf8("AB\r\n"));
    ASSERT_EQ(lower.filter(line, state), 0);
    EXPECT_EQ(line.get_value(0), 2u);
    EXPECT_EQ(line.get_value(1), 2u);
    EXPECT_EQ(line.get_value(2), 7u);
    EXPECT_EQ(line.get_value(3), 1u);
    // Values below 6 cannot be registered, so 6 and 7 are the filter's own.
    EXPECT_EQ(vindle_test::thrown_by([&] { line.register_amendment(5, {6, 32}); }).code, 1003);

    // A sub-string is amended over its own units only; UTF-16 units.
    ZubAmendedStr whole(vindle_test::in(ZubEnc::utf16_le, "A  B  C"));
    ZubAmendedStr part;
    part.assign_substring(whole, 2, 4); // " B  "
    ZubTextComparisonFilter both(with(
        [](SOptions& o)
        {
            o.match_whitespaces_at_start = false;
            o.match_whitespaces_at_end = false;
        }));
    ASSERT_EQ(both.filter(part, state), 0);
    EXPECT_EQ(utf8_of(part.materialise()), "B");
}

TEST(TextComparisonFilterTest, PacketFiltering)
{
    SOptions o;
    o.match_whitespaces_in_middle = false;
    ZubTextComparisonFilter middle(o);
    EXPECT_EQ(packet_pieces(middle, {"a ", " b"}, ZubEnc::utf8),
              (std::vector<Piece>{{"a", 0, 1}, {" ", 1, 3}, {"b", 3, 4}}));

    // Line ends not compared: a CR LF split over two packets is one LF from the CR on; a
    // CR alone, also at the very end, is one LF too.
    ZubTextComparisonFilter ends;
    EXPECT_EQ(packet_pieces(ends, {"x\r", "\ny"}, ZubEnc::utf8),
              (std::vector<Piece>{{"x", 0, 1}, {"\n", 1, 3}, {"y", 3, 4}}));
    ends.reset_filtering_state(10);
    EXPECT_EQ(packet_pieces(ends, {"x\r", "y\r"}, ZubEnc::utf8),
              (std::vector<Piece>{{"x", 10, 11}, {"\n", 11, 12}, {"y", 12, 13}, {"\n", 13, 14}}));

    // No input: 1039 before the end of file, 1 after it.
    ZubTextComparisonFilter empty;
    ZubDescStr output, input;
    EXPECT_EQ(empty.filter_packet(output, input, nullptr, nullptr, nullptr), 1039);
    empty.set_end_of_file();
    bool produced = true;
    EXPECT_EQ(empty.filter_packet(output, input, nullptr, nullptr, &produced), 1);
    EXPECT_FALSE(produced);

    // A run at the end of the text, kept at the end of lines; a no-break space is white
    // space for packets; a run between words with every whitespace switch off.
    middle.reset_filtering_state(0);
    EXPECT_EQ(packet_pieces(middle, {"a  ", " "}, ZubEnc::utf8),
              (std::vector<Piece>{{"a", 0, 1}, {"   ", 1, 4}}));
    o = SOptions();
    o.match_whitespaces_at_start = false;
    ZubTextComparisonFilter start(o);
    EXPECT_EQ(packet_pieces(start, {"\xC2\xA0x"}, ZubEnc::utf8),
              (std::vector<Piece>{{"", 0, 2}, {"x", 2, 3}}));
    // Kept runs stay inside the piece.
    start.reset_filtering_state(0);
    EXPECT_EQ(packet_pieces(start, {"a  b  "}, ZubEnc::utf8),
              (std::vector<Piece>{{"a  b  ", 0, 6}}));
    o.match_whitespaces_in_middle = false;
    o.match_whitespaces_at_end = false;
    ZubTextComparisonFilter none(o);
    EXPECT_EQ(packet_pieces(none, {"a ", " b ", ""}, ZubEnc::utf8),
              (std::vector<Piece>{{"a", 0, 1}, {" ", 1, 3}, {"b", 3, 4}}));

    // Every switch at its identity: the packet as it is, lower-cased without case.
    o = SOptions();
    o.match_line_endings = true;
    o.match_case = false;
    ZubTextComparisonFilter lower(o);
    EXPECT_EQ(packet_pieces(lower, {"AB \r\n", "C"}, ZubEnc::utf16_le),
              (std::vector<Piece>{{"ab \r\n", 0, 5}, {"c", 5, 6}}));
}

// ---- Peer: a python3 normaliser of the six switches ----------------------------------------

// Prints, for random texts over {a, A, space, TAB, CR, LF}: the text in hex, then for each of
// the 64 switch settings (bit order of options_of) the normalised text in hex. The
// normaliser works line by line with regular expressions.
constexpr const char* k_normaliser_script = R"(import random, re, sys
random.seed(int(sys.argv[1]))
def normalise(text, bits):
    at_start, middle, at_end, blank_empty, case, line_ends = [(bits >> i) & 1 for i in range(6)]
    out = ''
    for body, end in re.findall(r'([^\r\n]*)(\r\n|\r|\n|$)', text)[:-1] if text else []:
        if body.strip(' \t') == '':
            body = '' if blank_empty else body
        else:
            lead = re.match(r'[ \t]*', body).group(0)
            trail = re.search(r'[ \t]*$', body).group(0)
            core = body[len(lead):len(body) - len(trail)]
            if not middle:
                core = re.sub(r'[ \t]+', ' ', core)
            body = (lead if at_start else '') + core + (trail if at_end else '')
        if not case:
            body = body.lower()
        out += body + (end if line_ends else ('\n' if end else ''))
    return out
for _ in range(250):
    s = ''.join(random.choice('aA \t\r\n') for _ in range(random.randint(0, 14)))
    print(s.encode().hex() or '-')
    print(' '.join(normalise(s, b).encode().hex() or '-' for b in range(64)))
)";

std::string from_hex(const std::string& hex)
{
    std::string bytes;
    if (hex == "-")
        return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(TextComparisonFilterTest, AgreesWithPythonWholeAndInPackets)
{
    char folder_pattern[] = "/tmp/vindle-cmpfilter-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder_pattern));
    const std::string folder = folder_pattern;
    std::ofstream(folder + "/normalise.py") << k_normaliser_script;
    int status = -1;
    std::istringstream output(
        vindle_test::run_command("python3 " + folder + "/normalise.py 5114", &status));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);

    std::mt19937 random(5114);
    int cases = 0;
    for (std::string hex, expected_line;
         std::getline(output, hex) && std::getline(output, expected_line); ++cases)
    {
        const std::string text = from_hex(hex);
        std::istringstream expected_hex(expected_line);
        for (unsigned bits = 0; bits < 64; ++bits)
        {
            std::string one;
            expected_hex >> one;
            const std::string expected = from_hex(one);
            const SOptions options = options_of(bits);
            EXPECT_EQ(amended(text, options), expected) << "text " << hex << " switches " << bits;

            // Packets of random sizes, in UTF-8 or UTF-16: the pieces join to the same text
            // and their input ranges are contiguous and cover the input.
            std::vector<std::string> packets;
            for (std::size_t at = 0; at < text.size();)
            {
                const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 4)(random);
                packets.push_back(text.substr(at, n));
                at += n;
            }
            const EEncoding encoding = bits % 2 ? ZubEnc::utf16_le : ZubEnc::utf8;
            ZubTextComparisonFilter filter(options);
            std::string joined;
            std::uint64_t covered = 0;
            for (const Piece& piece : packet_pieces(filter, packets, encoding))
            {
                joined += piece.text;
                EXPECT_EQ(piece.start, covered) << "text " << hex << " switches " << bits;
                covered = piece.end;
            }
            EXPECT_EQ(joined, expected) << "packets of " << hex << " switches " << bits;
            // A run dropped at the very end is not reported, so the cover may stop short.
            EXPECT_LE(covered, text.size());
        }
    }
    EXPECT_EQ(cases, 250);
}

} // namespace
