// The filtered position transformer: record order, packet ends, the end of the text,
// failures, packets whose two ranges differ, and a python3 reference filter with an exact
// position map as the oracle over random texts, chunkings and positions, both ways.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextComparisonFilter.h"
#include "Zub/zublib/diff/ZubTextFilterPositionTransformer.h"
#include "tests/Zub/zublib/diff/PythonPeer.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Transformer = ZubTextFilter::PositionTransformer;
using vindle_test::utf8;
constexpr std::uint64_t unknown = Transformer::k_unknown;

// The comparison filter with every whitespace switch off: inner runs of blanks read as
// one space, leading, trailing and blank-line runs are dropped.
ZubLCSTextInput::SOptions collapsing()
{
    ZubLCSTextInput::SOptions o;
    o.match_whitespaces_at_start = false;
    o.match_whitespaces_in_middle = false;
    o.match_whitespaces_at_end = false;
    o.blank_lines_as_empty_lines = true;
    return o;
}

// Feeds `chunks`, then the end of file and an empty chunk; returns the last answer.
int feed_all(Transformer& transformer, ZubTextFilter& filter,
             const std::vector<std::string>& chunks)
{
    int code = 1039;
    for (const std::string& chunk : chunks)
        if ((code = transformer.feed(utf8(chunk))) != 1039)
            return code;
    filter.set_end_of_file();
    return transformer.feed(ZubDescStr());
}

TEST(PositionTransformerTest, RecordsResolvedInOrderWithPacketEnds)
{
    // "a   b": packets a [0,1)->[0,1), " " [1,4)->[1,2), b [4,5)->[2,3).
    ZubTextComparisonFilter filter(collapsing());
    Transformer transformer;
    transformer.setup(false);
    Transformer::Node* twin1 = transformer.add_match(2, false);
    Transformer::Node* twin2 = transformer.add_match(2, false);
    Transformer::Node* end_of_a = transformer.add_match(1, true);
    Transformer::Node* start_of_run = transformer.add_match(1, false);
    Transformer::Node* end_of_run = transformer.add_match(4, true);
    Transformer::Node* copy = transformer.add_match(4, false);
    ASSERT_NE(twin1, twin2);
    EXPECT_EQ(transformer.get_ordered().nb_elem(), 6u);
    transformer.set_filter(&filter);
    transformer.begin(0, 0, true);
    EXPECT_EQ(feed_all(transformer, filter, {"a ", " ", " b"}), 0);
    EXPECT_EQ(twin1->value->filtered, 2u);
    EXPECT_EQ(twin2->value->filtered, 2u);
    EXPECT_EQ(end_of_a->value->filtered, 1u);
    EXPECT_EQ(start_of_run->value->filtered, 1u);
    EXPECT_EQ(end_of_run->value->filtered, 2u);
    EXPECT_EQ(copy->value->filtered, 2u);

    // The other way, over a dropped run ("a \n": a, then an empty packet over the blank,
    // then LF): the filtered position 1 is the end of "a" with is_end, else the start of
    // the LF packet after the dropped blank.
    transformer.setup(true);
    Transformer::Node* as_end = transformer.add_match(1, true);
    Transformer::Node* as_start = transformer.add_match(1, false);
    Transformer::Node* last = transformer.add_match(2, true);
    transformer.begin(0, 0, true);
    EXPECT_EQ(feed_all(transformer, filter, {"a \n"}), 0);
    EXPECT_EQ(as_end->value->original, 1u);
    EXPECT_EQ(as_start->value->original, 2u);
    EXPECT_EQ(last->value->original, 3u);
    EXPECT_EQ(as_end->value->filtered, 1u);
}

TEST(PositionTransformerTest, EndOfTextAndFailures)
{
    ZubTextComparisonFilter filter(collapsing());
    Transformer transformer;
    transformer.setup(false);
    Transformer::Node* beyond = transformer.add_match(100, false);
    Transformer::Node* at_end = transformer.add_match(5, false);
    transformer.set_filter(&filter);
    // Without the end of the text the transformer keeps asking for more.
    transformer.begin(0, 0, false);
    EXPECT_EQ(feed_all(transformer, filter, {"ab cd"}), 1039);
    EXPECT_EQ(transformer.feed(ZubDescStr()), 1039);
    EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
              "while transforming filtered positions");
    // With it, a record within the text maps to the other total, one beyond it stays.
    transformer.begin(0, 0, true);
    EXPECT_EQ(feed_all(transformer, filter, {"ab cd"}), 1039);
    EXPECT_EQ(at_end->value->filtered, 5u);
    EXPECT_EQ(beyond->value->filtered, unknown);
    // A start offset shifts both sides; a record beyond the text resolves once it is fed.
    transformer.begin(100, 10, true);
    EXPECT_EQ(feed_all(transformer, filter, {"x  y"}), 0);
    EXPECT_EQ(beyond->value->filtered, 10u);
    EXPECT_EQ(at_end->value->filtered, 10u);

    // No record: 0 at once, without touching the filter.
    transformer.setup(true);
    transformer.begin(0, 0, false);
    EXPECT_EQ(transformer.feed(utf8("abc")), 0);
}

// Fails its second packet; the first is a copy of its input.
class FailingFilter : public ZubTextFilter
{
public:
    void apply_restart_state(std::uint64_t, const SRestartState&) override {}
    void reset_filtering_state(std::uint64_t) override { m_calls = 0; }
    int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t* start,
                        std::uint64_t* end, bool*, bool*, bool*) override
    {
        if (m_calls++ > 0)
            return ZubError(1080, "own description").code();
        output = input;
        *start = 0;
        *end = input.get_length();
        input = ZubDescStr();
        return 0;
    }
    void set_end_of_file() override {}

private:
    int m_calls = 0;
};

TEST(PositionTransformerTest, FilterFailurePassesThrough)
{
    FailingFilter filter;
    Transformer transformer;
    transformer.setup(false);
    Transformer::Node* inside = transformer.add_match(1, false);
    transformer.add_match(9, false);
    transformer.set_filter(&filter);
    transformer.begin(0, 0, true);
    EXPECT_EQ(transformer.feed(utf8("abc")), 1080);
    EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
              "while transforming filtered positions");
    EXPECT_EQ(inside->value->filtered, 1u);
}

// Turns every `in` characters of input into `out` copies of its first one, reporting the
// exact input range of each packet: the two ranges of a packet differ in length.
class ResizingFilter : public ZubTextFilter
{
public:
    ResizingFilter(int in, int out) : m_in(in), m_out(out) {}
    void apply_restart_state(std::uint64_t p, const SRestartState&) override
    {
        reset_filtering_state(p);
    }
    void reset_filtering_state(std::uint64_t p) override
    {
        m_position = p;
        m_input = ZubDescStr();
        m_end = false;
    }
    int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t* start,
                        std::uint64_t* end, bool*, bool*, bool*) override
    {
        m_input = m_input.is_empty() ? input : m_input + input;
        input = ZubDescStr();
        const std::uint64_t length = m_input.is_empty() ? 0 : m_input.get_length();
        if (length == 0 || (length < std::uint64_t(m_in) && !m_end))
            return m_end ? 1 : 1039;
        const std::uint64_t take = std::min<std::uint64_t>(m_in, length);
        output = ZubDescStr(ZubEnc::utf8);
        for (int i = 0; i < m_out; ++i)
            output.concatc_range(m_input, 0, 1);
        *start = m_position;
        *end = m_position += take;
        m_input.assign_from(m_input, take);
        return 0;
    }
    void set_end_of_file() override { m_end = true; }

private:
    int m_in;
    int m_out;
    std::uint64_t m_position = 0;
    ZubDescStr m_input;
    bool m_end = false;
};

TEST(PositionTransformerTest, WalksStayInsideUnequalPackets)
{
    struct Case
    {
        int in, out;
        bool from_filtered;
        std::uint64_t position;
        bool is_end;
        std::uint64_t expected;
    };
    // "abcdef" in packets of 2 -> 5 (ab -> aaaaa, ...) and of 3 -> 1.
    const Case cases[] = {
        {2, 5, false, 1, false, 1}, // one character into the packet
        {2, 5, false, 2, true, 5},  // the packet's end
        {2, 5, false, 3, false, 6}, // one character into the second packet
        {2, 5, true, 4, false, 2},  // filtered 4: the unfiltered walk stops at its end
        {2, 5, true, 5, true, 2},   // the packet's end
        {2, 5, true, 5, false, 2},  // the next packet's start
        {3, 1, false, 2, false, 1}, // the filtered walk stops after its one character
        {3, 1, false, 3, true, 1},  // the packet's end
        {3, 1, true, 1, true, 3},   // the end of the first packet
        {3, 1, true, 1, false, 3},  // the start of the second
        {3, 1, true, 2, true, 6},
    };
    for (const Case& c : cases)
    {
        ResizingFilter filter(c.in, c.out);
        Transformer transformer;
        transformer.setup(c.from_filtered);
        Transformer::Node* node = transformer.add_match(c.position, c.is_end);
        transformer.set_filter(&filter);
        transformer.begin(0, 0, true);
        EXPECT_EQ(feed_all(transformer, filter, {"abc", "def"}), 0);
        const Transformer::SMatch& m = *node->value;
        EXPECT_EQ(c.from_filtered ? m.original : m.filtered, c.expected)
            << c.in << "->" << c.out << (c.from_filtered ? " filtered " : " original ")
            << c.position << (c.is_end ? " end" : "");
    }
}

// ---- Peer: a python3 reference filter with an exact position map ----------------------------

// Prints, for random texts over {a, b, blank, LF, e-acute}: the text in hex, the unfiltered
// and filtered lengths (UTF-8 bytes), then the expected counterpart ("-": none) of every
// unfiltered position 0..O+1 and then of every filtered position 0..F+1, each with is_end
// false and true. The reference drops leading, trailing and blank-line runs of blanks and
// turns inner runs into one blank; positions map character for character from the start of
// their packet (both walks bounded by their packet), a position at a packet's end belonging
// to that packet only with is_end.
constexpr const char* k_map_script = R"(import random, re, sys
random.seed(int(sys.argv[1]))
def packets(s):
    out = []
    lines = re.findall(r'[^\n]*\n|[^\n]+', s)
    for li, line in enumerate(lines):
        has_end = line.endswith('\n')
        body = line[:-1] if has_end else line
        for m in re.finditer(r' +|[^ ]+', body):
            t = m.group(0)
            if t[0] != ' ':
                out += [(c, c) for c in t]
            elif m.end() == len(body) and li == len(lines) - 1 and not has_end:
                pass
            elif m.start() == 0 or m.end() == len(body):
                out.append((t, ''))
            else:
                out.append((t, ' '))
        if has_end:
            out.append(('\n', '\n'))
    table, o, f = [], 0, 0
    for ot, ft in packets_bytes(out):
        table.append((o, o + sum(ot), f, f + sum(ft), ot, ft))
        o += sum(ot); f += sum(ft)
    return table
def packets_bytes(out):
    return [([len(c.encode()) for c in ot], [len(c.encode()) for c in ft]) for ot, ft in out]
def map_pos(table, K, is_end, from_filtered, O, F):
    for o0, o1, f0, f1, och, fch in table:
        k0, k1, x0, x1, kch, xch = (f0, f1, o0, o1, fch, och) if from_filtered else (o0, o1, f0, f1, och, fch)
        if K < k1 or (K == k1 and is_end):
            kp, xp, i = k0, x0, 0
            while kp < K and i < len(kch):
                kp += kch[i]
                if i < len(xch):
                    xp += xch[i]
                i += 1
            if i == len(kch) and is_end:
                return x1
            return min(xp, x1)
    tk, tx = (F, O) if from_filtered else (O, F)
    return tx if K <= tk else None
for _ in range(200):
    s = ''.join(random.choice(['a', 'b', ' ', ' ', ' ', '\n', '\u00e9']) for _ in range(random.randint(0, 16)))
    table = packets(s)
    O = len(s.encode())
    F = table[-1][3] if table else 0
    print(s.encode().hex() or '-')
    print(O, F)
    for from_filtered in (False, True):
        top = F if from_filtered else O
        r = []
        for K in range(top + 2):
            for e in (False, True):
                v = map_pos(table, K, e, from_filtered, O, F)
                r.append('-' if v is None else str(v))
        print(' '.join(r))
)";

// Chunks of 0 to 3 characters (UTF-8, e-acute kept whole).
std::vector<std::string> random_chunks(const std::string& text, std::mt19937& random)
{
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < text.size();)
    {
        std::size_t end = at;
        for (int n = std::uniform_int_distribution<int>(0, 3)(random); n > 0 && end < text.size();
             --n)
            end += (static_cast<unsigned char>(text[end]) >= 0xC0) ? 2 : 1;
        chunks.push_back(text.substr(at, end - at));
        at = end;
    }
    return chunks;
}

TEST(PositionTransformerTest, AgreesWithPythonReferenceBothWays)
{
    std::istringstream output(vindle_test::python_output(k_map_script, "5132"));

    std::mt19937 random(5132);
    int cases = 0;
    for (std::string hex, lengths, originals, filtereds;
         std::getline(output, hex) && std::getline(output, lengths) &&
         std::getline(output, originals) && std::getline(output, filtereds);
         ++cases)
    {
        const std::string text = vindle_test::from_hex(hex);
        for (bool from_filtered : {false, true})
        {
            std::istringstream expected(from_filtered ? filtereds : originals);
            std::vector<std::string> wanted;
            for (std::string v; expected >> v;)
                wanted.push_back(v);
            ZubTextComparisonFilter filter(collapsing());
            Transformer transformer;
            transformer.setup(from_filtered);
            std::vector<Transformer::Node*> nodes;
            for (std::size_t i = 0; i < wanted.size(); ++i)
                nodes.push_back(transformer.add_match(i / 2, i % 2 == 1));
            transformer.set_filter(&filter);
            transformer.begin(0, 0, true);
            // The two positions past the end stay unresolved: 1039.
            EXPECT_EQ(feed_all(transformer, filter, random_chunks(text, random)), 1039) << hex;
            for (std::size_t i = 0; i < wanted.size(); ++i)
            {
                const Transformer::SMatch& m = *nodes[i]->value;
                const std::uint64_t got = from_filtered ? m.original : m.filtered;
                EXPECT_EQ(got == unknown ? std::string("-") : std::to_string(got), wanted[i])
                    << "text " << hex << (from_filtered ? " filtered " : " original ") << i / 2
                    << (i % 2 ? " end" : "");
            }
        }
    }
    EXPECT_EQ(cases, 200);
}

} // namespace
