// The line breaker: worked cases, chunked feeding, the end protocol, clones, the shared
// operations of the breaker base, and python3's line splitting as a peer over random
// texts in UTF-8 and UTF-16.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "tests/Zub/zublib/diff/BreakerTestSupport.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

using ZubTextBreaking::Algorithm;
using ZubTextBreaking::LineAlgorithm;
using AlgorithmPtr = ZubSmartPtr<Algorithm>;

struct Item
{
    std::uint64_t start;
    std::uint64_t end;
    bool operator==(const Item& other) const { return start == other.start && end == other.end; }
};

std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << "[" << item.start << "," << item.end << ")";
}

using vindle_test::utf8;

// The shared breaker helpers' items without their type, which must be 0 for lines.
std::vector<Item> untyped(const std::vector<vindle_test::TypedItem>& typed)
{
    std::vector<Item> items;
    for (const vindle_test::TypedItem& item : typed)
    {
        EXPECT_EQ(item.type, 0u);
        items.push_back({item.start, item.end});
    }
    return items;
}

// Items until the breaker answers something other than 0; `last` receives that answer.
std::vector<Item> drain(Algorithm& breaker, int* last = nullptr)
{
    return untyped(vindle_test::drain_items(breaker, last));
}

// All items of a whole text, checking that the end is answered with 1, twice.
std::vector<Item> lines_of(Algorithm& breaker, const ZubDescStr& text, std::uint64_t position)
{
    return untyped(vindle_test::items_of(breaker, text, position));
}

// All items of a text fed as the given chunks, answering 1039 between them.
std::vector<Item> lines_of_chunks(Algorithm& breaker, const std::vector<ZubDescStr>& chunks,
                                  std::uint64_t position = 0)
{
    return untyped(vindle_test::items_of_chunks(breaker, chunks, position));
}

TEST(LineAlgorithmTest, WholeTexts)
{
    struct Case
    {
        const char* text;
        std::uint64_t position;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"a\r\nb\rc\nd", 0, {{0, 3}, {3, 5}, {5, 7}, {7, 8}}},
        {"a\n", 0, {{0, 2}, {2, 2}}},
        {"a\r", 0, {{0, 2}, {2, 2}}},
        {"", 7, {{7, 7}}},
        {"abc", 10, {{10, 13}}},
        {"\n", 0, {{0, 1}, {1, 1}}},
        {"\r\r\n\n\r", 0, {{0, 1}, {1, 3}, {3, 4}, {4, 5}, {5, 5}}},
        {"\n\r", 5, {{5, 6}, {6, 7}, {7, 7}}},
        {"x\r\ry", 0, {{0, 2}, {2, 3}, {3, 4}}},
    };
    LineAlgorithm breaker;
    for (const Case& c : cases)
        EXPECT_EQ(lines_of(breaker, utf8(c.text), c.position), c.items) << "text " << c.text;
}

// Lines as patch programs read them: a CR, alone or before LF, stays in its line; chunks and
// UTF-16 units behave as for the other form.
TEST(LineAlgorithmTest, LinesEndingAtLfAlone)
{
    const std::pair<const char*, std::vector<Item>> cases[] = {
        {"a\r\nb\rc\nd", {{0, 3}, {3, 7}, {7, 8}}},
        {"a\r", {{0, 2}}},
        {"a\rb\r", {{0, 4}}},
        {"\r\r\n\n\r", {{0, 3}, {3, 4}, {4, 5}}},
        {"x\n", {{0, 2}, {2, 2}}},
        {"", {{0, 0}}},
    };
    LineAlgorithm breaker(true, true);
    EXPECT_TRUE(breaker.is_lf_only());
    for (const auto& [text, items] : cases)
        EXPECT_EQ(lines_of(breaker, utf8(text), 0), items) << "text " << text;
    EXPECT_EQ(lines_of_chunks(breaker, {utf8("a\r"), utf8("\rb"), utf8("\nc\r")}),
              (std::vector<Item>{{0, 5}, {5, 7}}));
    ZubDescStr wide("a\0\r\0b\0\n\0c\0", 10, ZubEnc::utf16_le);
    EXPECT_EQ(lines_of(breaker, wide, 0), (std::vector<Item>{{0, 4}, {4, 5}}));
    // The clone keeps the form.
    AlgorithmPtr clone = breaker.clone();
    EXPECT_TRUE(dynamic_cast<LineAlgorithm&>(*clone).is_lf_only());
}

TEST(LineAlgorithmTest, AnswersOfTheLineBreaker)
{
    LineAlgorithm breaker;
    EXPECT_FALSE(breaker.is_item_type_significant());
    EXPECT_TRUE(breaker.are_items_contigute());
    EXPECT_EQ(breaker.get_state_transition_text_max_length(), 2);
    EXPECT_TRUE(breaker.wants_final_empty_line());
    EXPECT_FALSE(breaker.is_restart_friendly());
    std::uint64_t position = 5;
    Zub::StreamRestartableAlgorithm::SRestartState state;
    EXPECT_FALSE(breaker.fill_restart_state(position, state));
    EXPECT_EQ(position, 5u);
    EXPECT_FALSE(breaker.are_states_equal(3, state, 3, state));
}

TEST(LineAlgorithmTest, ChunksJoinLinesAcrossTheirEdges)
{
    LineAlgorithm breaker;
    // A CR LF split between two chunks is one line end.
    EXPECT_EQ(lines_of_chunks(breaker, {utf8("a\r"), utf8("\nb")}),
              (std::vector<Item>{{0, 3}, {3, 4}}));
    // A CR ending a chunk before another character ends its line there.
    EXPECT_EQ(lines_of_chunks(breaker, {utf8("a\r"), utf8("b")}),
              (std::vector<Item>{{0, 2}, {2, 3}}));
    // Empty chunks, a line spanning three chunks, and a start position.
    EXPECT_EQ(lines_of_chunks(breaker, {utf8(""), utf8("ab"), utf8(""), utf8("c"), utf8("d\n")}, 4),
              (std::vector<Item>{{4, 9}, {9, 9}}));
    // No chunk at all: the empty text.
    EXPECT_EQ(lines_of_chunks(breaker, {}, 3), (std::vector<Item>{{3, 3}}));
}

TEST(LineAlgorithmTest, WithoutEndThePendingLineWaits)
{
    LineAlgorithm breaker;
    breaker.reset(0);
    breaker.continue_with_chunk(utf8("x\nab"));
    int last = 0;
    EXPECT_EQ(drain(breaker, &last), (std::vector<Item>{{0, 2}}));
    EXPECT_EQ(last, 1039);
    EXPECT_EQ(drain(breaker, &last), (std::vector<Item>{}));
    EXPECT_EQ(last, 1039); // asking again changes nothing
    breaker.add_end();
    EXPECT_EQ(drain(breaker, &last), (std::vector<Item>{{2, 4}}));
    EXPECT_EQ(last, 1);

    // A text ending with a CR: the line is only known whole at the end.
    breaker.reset(0);
    breaker.continue_with_chunk(utf8("a\r"));
    EXPECT_EQ(drain(breaker, &last), (std::vector<Item>{}));
    EXPECT_EQ(last, 1039);
    breaker.add_end();
    EXPECT_EQ(drain(breaker, &last), (std::vector<Item>{{0, 2}, {2, 2}}));
}

TEST(LineAlgorithmTest, WithoutFinalEmptyLine)
{
    LineAlgorithm breaker(false);
    EXPECT_FALSE(breaker.wants_final_empty_line());
    EXPECT_EQ(lines_of(breaker, utf8("a\n"), 0), (std::vector<Item>{{0, 2}}));
    EXPECT_EQ(lines_of(breaker, utf8(""), 0), (std::vector<Item>{}));
    // reset keeps the option, and a clone has it too.
    breaker.reset(0);
    EXPECT_FALSE(static_cast<LineAlgorithm&>(*breaker.clone()).wants_final_empty_line());
}

TEST(LineAlgorithmTest, ResetStartsOverAndFinalEmptyLineComesOnce)
{
    LineAlgorithm breaker;
    EXPECT_EQ(lines_of(breaker, utf8("a\n"), 0), (std::vector<Item>{{0, 2}, {2, 2}}));
    // A second run after a run that ended without a line end still gives the empty line of
    // an empty text.
    EXPECT_EQ(lines_of(breaker, utf8("abc"), 0), (std::vector<Item>{{0, 3}}));
    EXPECT_EQ(lines_of(breaker, utf8(""), 100), (std::vector<Item>{{100, 100}}));
    // A new breaker fed without reset behaves as reset at 0.
    LineAlgorithm fresh;
    fresh.continue_with_chunk(utf8(""));
    fresh.add_end();
    EXPECT_EQ(drain(fresh), (std::vector<Item>{{0, 0}}));
}

TEST(LineAlgorithmTest, CloneContinuesWhereTheSourceStands)
{
    const std::vector<ZubDescStr> chunks = {utf8("one\r"), utf8("\ntwo\rthr"), utf8("ee\n\r")};
    // Runs `breaker` to its end, feeding the chunks from `next` on (then add_end).
    auto finish = [&chunks](Algorithm& breaker, std::size_t next)
    {
        std::vector<Item> items;
        for (;;)
        {
            int last = 0;
            for (const Item& item : drain(breaker, &last))
                items.push_back(item);
            if (last == 1)
                return items;
            if (next < chunks.size())
                breaker.continue_with_chunk(chunks[next++]);
            else
                breaker.add_end();
        }
    };
    // Clone after each number of answers of a chunked run: the clone gives the same
    // remaining items as the source from that point.
    for (int stop = 0; stop < 9; ++stop)
    {
        LineAlgorithm source;
        source.reset(0);
        std::size_t next = 0;
        source.continue_with_chunk(chunks[next++]);
        for (int answers = 0; answers < stop; ++answers)
        {
            std::uint64_t s, e;
            std::uint8_t t;
            const int code = source.get_next_item(s, e, t);
            if (code == 1039 && next < chunks.size())
                source.continue_with_chunk(chunks[next++]);
            else if (code == 1039)
                source.add_end();
        }
        const AlgorithmPtr clone = source.clone();
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->get_ref_count(), 1);
        const std::vector<Item> from_clone = finish(*clone, next);
        EXPECT_EQ(from_clone, finish(source, next)) << "clone after " << stop << " answers";
    }
}

TEST(LineAlgorithmTest, ReferenceCountAndCountItems)
{
    AlgorithmPtr breaker(new LineAlgorithm());
    EXPECT_EQ(breaker->get_ref_count(), 1);
    EXPECT_EQ(breaker->add_ref(), 2);
    EXPECT_FALSE(breaker->release());

    breaker->set_text(utf8("a\nb\r\nc\n"), 0);
    EXPECT_EQ(breaker->count_items(), 4u);
    breaker->set_text(utf8(""), 0);
    EXPECT_EQ(breaker->count_items(), 1u);

    // Without add_end the count cannot finish: 1039 is thrown.
    breaker->reset(0);
    breaker->continue_with_chunk(utf8("a\nb"));
    try
    {
        breaker->count_items();
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1039);
    }

    // apply_restart_state is a reset at the position.
    Zub::StreamRestartableAlgorithm::SRestartState state;
    state.word1 = 42;
    breaker->apply_restart_state(20, state);
    breaker->continue_with_chunk(utf8("x\n"));
    breaker->add_end();
    EXPECT_EQ(drain(*breaker), (std::vector<Item>{{20, 22}, {22, 22}}));
}

TEST(LineAlgorithmTest, PositionsCountCodeUnits)
{
    LineAlgorithm breaker;
    const std::string text = "\xC3\xA9\n\xE2\x82\xAC\r\xF0\x9F\x98\x80"; // é LF € CR 😀
    EXPECT_EQ(lines_of(breaker, utf8(text), 0), (std::vector<Item>{{0, 3}, {3, 7}, {7, 11}}));
    const ZubDescStr utf16 = utf8(text).converted(ZubEnc::utf16_le, true);
    EXPECT_EQ(lines_of(breaker, utf16, 0), (std::vector<Item>{{0, 2}, {2, 4}, {4, 6}}));
    const ZubDescStr utf32 = utf8(text).converted(ZubEnc::utf32_le, true);
    EXPECT_EQ(lines_of(breaker, utf32, 0), (std::vector<Item>{{0, 2}, {2, 4}, {4, 5}}));
    // Latin-1 bytes above 0x7F are ordinary characters.
    const std::string latin1 = "\xE9\xFF\r\n\x85";
    EXPECT_EQ(lines_of(breaker, ZubDescStr(latin1.data(), latin1.size(), 1252), 0),
              (std::vector<Item>{{0, 4}, {4, 5}}));
}

TEST(LineAlgorithmTest, CharacterCutByAChunkEndIsNotReadPast)
{
    // A euro sign cut after its first byte, right after a CR: exact-size buffers, so that
    // a read past a chunk's end shows under the address sanitizer.
    const std::unique_ptr<std::uint8_t[]> first(new std::uint8_t[3]{'x', '\r', 0xE2});
    const std::unique_ptr<std::uint8_t[]> second(new std::uint8_t[3]{0x82, 0xAC, '\n'});
    ZubDescStr a, b;
    a.set_static(first.get(), 3, ZubEnc::utf8);
    b.set_static(second.get(), 3, ZubEnc::utf8);
    LineAlgorithm breaker;
    EXPECT_EQ(lines_of_chunks(breaker, {a, b}), (std::vector<Item>{{0, 2}, {2, 6}, {6, 6}}));
    EXPECT_EQ(lines_of_chunks(breaker, {a}), (std::vector<Item>{{0, 2}, {2, 3}}));
}

// ---- Peer: python3's split on line ends ------------------------------------------------

// Prints, for random texts: the UTF-8 text in hex, then its lines as "start end" pairs in
// UTF-8, UTF-16 and UTF-32 units. Lines come from re.split on the three line ends,
// keeping them, plus the empty last line of an empty text or one ending with a line end.
constexpr const char* k_lines_script = R"(import random, re, sys
random.seed(int(sys.argv[1]))
alphabet = ['a', 'b', ' ', '\r', '\n', '\r', '\n', '\u00e9', '\u20ac', '\U0001F600', '\x85']
def spans(parts, unit):
    out, at = [], 0
    for p in parts:
        n = unit(p)
        out.append('%d %d' % (at, at + n))
        at += n
    return ' '.join(out)
for _ in range(300):
    s = ''.join(random.choice(alphabet) for _ in range(random.randint(0, 40)))
    pieces = re.split('(\r\n|\r|\n)', s)
    parts = [pieces[i] + pieces[i + 1] for i in range(0, len(pieces) - 1, 2)]
    if pieces[-1]:
        parts.append(pieces[-1])
    if s == '' or s[-1] in '\r\n':
        parts.append('')
    print(s.encode('utf-8').hex() or '-')
    print(spans(parts, lambda p: len(p.encode('utf-8'))))
    print(spans(parts, lambda p: len(p.encode('utf-16-le')) // 2))
    print(spans(parts, len))
)";

std::vector<Item> parse_items(const std::string& line)
{
    std::istringstream in(line);
    std::vector<Item> items;
    for (std::uint64_t s, e; in >> s >> e;)
        items.push_back({s, e});
    return items;
}

std::string from_hex(const std::string& hex)
{
    std::string bytes;
    if (hex == "-")
        return bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Random chunks of a text, cut at character boundaries (empty chunks included). Each
// chunk borrows a heap copy of exactly its bytes, so that a read past a chunk's end is
// caught by the address sanitizer.
struct Chunks
{
    std::vector<std::unique_ptr<std::uint8_t[]>> storage;
    std::vector<ZubDescStr> chunks;

    Chunks(const ZubDescStr& text, std::mt19937& random)
    {
        std::vector<std::uint64_t> boundaries;
        ZubDescStr::Iterator it(text);
        const std::uint64_t length = text.get_length();
        for (std::uint64_t at = 0; at < length; at = (++it).get_unit_position())
            boundaries.push_back(at);
        boundaries.push_back(length);
        const std::uint32_t unit = text.get_unit_size();
        for (std::uint64_t from = 0;;)
        {
            std::size_t count = std::uniform_int_distribution<std::size_t>(0, 3)(random);
            auto next = std::upper_bound(boundaries.begin(), boundaries.end(), from);
            std::uint64_t to = from;
            while (count-- > 0 && next != boundaries.end())
                to = *next++;
            const std::size_t bytes = (to - from) * unit;
            storage.emplace_back(new std::uint8_t[bytes ? bytes : 1]);
            if (bytes != 0)
                std::memcpy(storage.back().get(), text.get_data() + from * unit, bytes);
            ZubDescStr chunk;
            chunk.set_static(storage.back().get(), bytes, text.get_encoding());
            chunks.push_back(chunk);
            if (to == length)
                break;
            from = to;
        }
    }
};

TEST(LineAlgorithmTest, AgreesWithPythonOnRandomTexts)
{
    char folder_pattern[] = "/tmp/vindle-lines-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder_pattern));
    const std::string folder = folder_pattern;
    std::ofstream(folder + "/lines.py") << k_lines_script;
    int status = -1;
    std::istringstream output(
        vindle_test::run_command("python3 " + folder + "/lines.py 8130", &status));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);

    std::mt19937 random(8130);
    LineAlgorithm breaker;
    int cases = 0;
    for (std::string hex, in8, in16, in32; std::getline(output, hex) && std::getline(output, in8) &&
                                           std::getline(output, in16) &&
                                           std::getline(output, in32);)
    {
        const ZubDescStr text = utf8(from_hex(hex));
        const std::vector<Item> expected8 = parse_items(in8);
        EXPECT_EQ(lines_of(breaker, text, 0), expected8) << hex;
        EXPECT_EQ(lines_of_chunks(breaker, Chunks(text, random).chunks), expected8) << hex;
        // Every search path: 16- and 32-bit units in both byte orders.
        const std::pair<EEncoding, const std::string*> wide_forms[] = {{ZubEnc::utf16_le, &in16},
                                                                       {ZubEnc::utf16_be, &in16},
                                                                       {ZubEnc::utf32_le, &in32},
                                                                       {ZubEnc::utf32_be, &in32}};
        for (const auto& [encoding, expected] : wide_forms)
        {
            const ZubDescStr wide = text.converted(encoding, true);
            EXPECT_EQ(lines_of_chunks(breaker, Chunks(wide, random).chunks), parse_items(*expected))
                << hex << " in " << encoding;
        }
        ++cases;
    }
    EXPECT_EQ(cases, 300);
}

} // namespace
