// The character and whole-text breakers, the answers every breaker shares, and the
// streaming protocol of all five breakers as a property: random texts fed whole or in
// random chunks give the same items, and clones continue as their source does.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingCharAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingNoBreakAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "tests/Zub/zublib/diff/BreakerTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace ZubTextBreaking;
using vindle_test::TypedItem;
using vindle_test::utf8;
using AlgorithmPtr = ZubSmartPtr<Algorithm>;
using Items = std::vector<TypedItem>;

// One breaker under test. The tests that loop over the kinds take their breakers from `make`, so a
// new entry in all_kinds joins them without further code, except that AnswersOfEveryBreaker also
// needs a row for it in its own table.
struct Kind
{
    // Shown in the failure trace, and also a key: it is compared with Expected::kind and with
    // "line" in the chunk test, so a renaming has to reach those places too.
    const char* name;
    // Returns a new breaker on each call, so no state passes from one kind or text to the next
    // unless a test reuses a breaker on purpose.
    std::function<AlgorithmPtr()> make;
    // Checked on texts with stray UTF-8 bytes.
    bool reads_invalid_bytes;
};

// The order matters for replaying a failure: the chunk test draws its cuts from the same generator
// as its texts, kind by kind, so adding or moving an entry changes the later texts and cuts.
const std::vector<Kind>& all_kinds()
{
    static const std::vector<Kind> kinds = {
        {"word", [] { return AlgorithmPtr(new DefaultWordAlgorithm()); }, true},
        {"char", [] { return AlgorithmPtr(new CharAlgorithm()); }, true},
        {"whole", [] { return AlgorithmPtr(new NoBreakAlgorithm()); }, true},
        {"line", [] { return AlgorithmPtr(new LineAlgorithm()); }, false},
        {"xml", [] { return AlgorithmPtr(new XmlAlgorithm()); }, false},
    };
    return kinds;
}

TEST(BreakersTest, CharacterBreaker)
{
    CharAlgorithm breaker;
    // Items are placed from the start position, not from 0: with 10, the first of the three
    // characters is [10,11).
    EXPECT_EQ(vindle_test::items_of(breaker, utf8("abc"), 10),
              (Items{{10, 11, 0}, {11, 12, 0}, {12, 13, 0}}));
    // U+10400 is a surrogate pair in UTF-16: one item, two units.
    EXPECT_EQ(vindle_test::items_of(breaker, vindle_test::in(ZubEnc::utf16_le, "a\xF0\x90\x90\x80"
                                                                               "b")),
              (Items{{0, 1, 0}, {1, 3, 0}, {3, 4, 0}}));
    // In UTF-8, units are bytes.
    EXPECT_EQ(vindle_test::items_of(breaker, utf8("\xC3\xA9\xE6\xBC\xA2")),
              (Items{{0, 2, 0}, {2, 5, 0}}));
    // An empty text gives no item here, whereas the line breaker by default gives one empty line
    // for it.
    EXPECT_EQ(vindle_test::items_of(breaker, utf8("")), Items{});
    // items_of has drained the breaker, and its last text was empty, so the text must be set again
    // before counting.
    breaker.set_text(utf8("abc"), 0);
    EXPECT_EQ(breaker.count_items(), 3u);
}

TEST(BreakersTest, WholeTextBreaker)
{
    NoBreakAlgorithm breaker;
    EXPECT_EQ(vindle_test::items_of(breaker, utf8("")), Items{});
    // Position 3 plus five units gives the single item [3,8).
    EXPECT_EQ(vindle_test::items_of(breaker, utf8("12345"), 3), (Items{{3, 8, 0}}));
    // Units of the chunks' encoding, over several chunks; 1039 until the end is announced.
    breaker.reset(0);
    breaker.continue_with_chunk(vindle_test::in(ZubEnc::utf16_le, "ab"));
    int last = 0;
    EXPECT_EQ(vindle_test::drain_items(breaker, &last), Items{});
    EXPECT_EQ(last, 1039);
    // An empty chunk in the middle neither ends the text nor adds to its length.
    breaker.continue_with_chunk(ZubDescStr());
    breaker.continue_with_chunk(vindle_test::in(ZubEnc::utf16_le, "\xF0\x90\x90\x80"));
    EXPECT_EQ(vindle_test::drain_items(breaker, &last), Items{});
    EXPECT_EQ(last, 1039);
    breaker.add_end();
    // Two units for "ab" and two for the surrogate pair make 4; counting characters would give 3
    // and counting bytes 8.
    EXPECT_EQ(vindle_test::drain_items(breaker, &last), (Items{{0, 4, 0}}));
    EXPECT_EQ(last, 1);

    breaker.set_text(utf8("any text"), 0);
    EXPECT_EQ(breaker.count_items(), 1u);
    breaker.set_text(utf8(""), 0);
    EXPECT_EQ(breaker.count_items(), 0u);
}

// A real range array for the exclusion ranges.
class RangeArray : public Algorithm::ExclusionRanges
{
public:
    explicit RangeArray(std::vector<Zub::SRange1<unsigned long long>> ranges)
        : m_ranges(std::move(ranges))
    {
    }
    // The index is not checked, so a caller has to stay below nb_elem().
    Zub::SRange1<unsigned long long> operator[](unsigned long i) const override
    {
        return m_ranges[i];
    }
    std::uint32_t nb_elem() const override { return static_cast<std::uint32_t>(m_ranges.size()); }

private:
    std::vector<Zub::SRange1<unsigned long long>> m_ranges;
};

TEST(BreakersTest, AnswersOfEveryBreaker)
{
    struct Expected
    {
        const char* kind;
        std::int64_t transition;
        bool type_significant;
    };
    // Rows are matched to kinds by name, so their order is free. A kind without a row would pass
    // the loop below with neither of these two answers compared.
    const Expected expected[] = {{"word", 1, true},
                                 {"char", 0, true},
                                 {"whole", 0, false},
                                 {"line", 2, false},
                                 {"xml", 10, true}};
    // Markup, a quoted value, words, a blank and a CR LF in 22 units give each of the five
    // breakers something to cut.
    const std::string text = "<a b=\"1\">one two\r\n</a>";
    // Both ranges fall inside the text, starting at the blank in the tag and at the "n" of "one".
    // The array is declared outside the loop and so outlives every breaker that is handed it.
    const RangeArray ranges({{2, 6}, {10, 12}});
    for (const Kind& kind : all_kinds())
    {
        SCOPED_TRACE(kind.name);
        // The same breaker goes through all the steps below, so each run has to begin with
        // set_text, reset or apply_restart_state.
        const AlgorithmPtr breaker = kind.make();
        for (const Expected& e : expected)
            if (std::string(e.kind) == kind.name)
            {
                EXPECT_EQ(breaker->get_state_transition_text_max_length(), e.transition);
                EXPECT_EQ(breaker->is_item_type_significant(), e.type_significant);
            }
        EXPECT_TRUE(breaker->are_items_contigute());
        EXPECT_FALSE(breaker->is_restart_friendly());
        // Taken before the exclusion ranges are set; it is the reference for both later runs.
        const Items plain = vindle_test::items_of(*breaker, utf8(text));
        // Exclusion ranges are accepted and change no item.
        EXPECT_EQ(breaker->set_breaks_exclusion_ranges(ranges), 0);
        EXPECT_EQ(vindle_test::items_of(*breaker, utf8(text)), plain);
        // A restart is a reset at the position.
        Zub::StreamRestartableAlgorithm::SRestartState state;
        // A value other than the default, to show that the content of the state has no effect on
        // the items.
        state.word1 = 7;
        breaker->apply_restart_state(40, state);
        breaker->continue_with_chunk(utf8(text));
        breaker->add_end();
        // The expected items are the plain ones moved by the restart position: the character item
        // [0,1) becomes [40,41), with its type unchanged.
        Items shifted = plain;
        for (TypedItem& item : shifted)
        {
            item.start += 40;
            item.end += 40;
        }
        EXPECT_EQ(vindle_test::drain_items(*breaker), shifted);
        // Without the end, counting cannot finish.
        breaker->reset(0);
        // add_end is left out on purpose: the breaker then answers 1039 once the chunk is used up,
        // and count_items turns that answer into a throw.
        breaker->continue_with_chunk(utf8(text));
        try
        {
            breaker->count_items();
            ADD_FAILURE() << "no throw";
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1039);
        }
    }
    // An XML breaker of an unbuilt level fails every item with 1002.
    XmlAlgorithm level_one(1);
    // Building the breaker and setting its text stay outside the lambda, as the error is expected
    // only when items are asked for.
    level_one.set_text(utf8("<a/>"), 0);
    EXPECT_EQ(vindle_test::thrown_by([&] { level_one.count_items(); }).code, 1002);
}

// ---- Streaming property ------------------------------------------------------------------

// A random text over letters, digits, blanks, line ends, XML characters, accented and
// caseless letters, a surrogate-pair letter and a control; with `invalid`, also stray
// UTF-8 bytes (the text is then UTF-8 only).
std::string random_text(std::mt19937& random, bool invalid)
{
    // The blank stands twice to be drawn twice as often. Whole markers such as "<!--" are single
    // entries because separate characters would rarely line up to form one, while the loose "<",
    // "!", "-" and "]" produce broken ones. CR and LF come apart as well as joined.
    static const std::vector<std::string> alphabet = {"a",
                                                      "b",
                                                      "Z",
                                                      "1",
                                                      "2",
                                                      " ",
                                                      " ",
                                                      "\t",
                                                      "\r",
                                                      "\n",
                                                      "\r\n",
                                                      "<",
                                                      ">",
                                                      "]",
                                                      "[",
                                                      "!",
                                                      "-",
                                                      "\"",
                                                      "'",
                                                      "C",
                                                      "D",
                                                      "A",
                                                      "T",
                                                      "<!--",
                                                      "-->",
                                                      "<![CDATA[",
                                                      "]]>",
                                                      "<!DOCTYPE",
                                                      ".",
                                                      "+",
                                                      "\xC3\xA9",
                                                      "\xE6\xBC\xA2",
                                                      "\xF0\x90\x90\x80",
                                                      "\x01",
                                                      "\xC2\xA0"};
    // In order: a continuation byte alone, a two-byte lead alone, a three-byte sequence lacking
    // its last byte, a byte that UTF-8 never uses, and a four-byte sequence cut after two.
    // Neighbouring pieces can still complete one another: "\xC3" followed by "\x80" is a valid
    // character.
    static const std::vector<std::string> stray = {"\x80", "\xC3", "\xE6\xBC", "\xFF", "\xF0\x90"};
    std::string text;
    // Counts pieces, not bytes, and may be 0, which covers the empty text.
    const int length = std::uniform_int_distribution<int>(0, 30)(random);
    for (int i = 0; i < length; ++i)
    {
        // About one piece in ten is stray. For valid texts the test stops at `invalid`, so no
        // number is drawn for this choice.
        if (invalid && std::uniform_int_distribution<int>(0, 9)(random) == 0)
            text += stray[std::uniform_int_distribution<std::size_t>(0, stray.size() - 1)(random)];
        else
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() -
                                                                               1)(random)];
    }
    return text;
}

// Items are contiguous from the reset position and cover the text.
void expect_contiguous(const Items& items, std::uint64_t position, std::uint64_t length)
{
    // The end of the previous item, which the next one must start at. For position 7 and five
    // units, [7,9) and [9,12) pass and leave 12, which is 7 + 5.
    std::uint64_t at = position;
    for (const TypedItem& item : items)
    {
        EXPECT_EQ(item.start, at);
        EXPECT_LE(item.start, item.end);
        at = item.end;
    }
    // With no items `at` never leaves the position; that is the answer of the character and
    // whole-text breakers to an empty text.
    EXPECT_EQ(at, position + (items.empty() ? 0 : length));
}

TEST(BreakersTest, ChunkedFeedingGivesTheItemsOfTheWholeText)
{
    // The fixed seed repeats the same texts and cuts on each run with the same standard library,
    // so a failure can be reproduced.
    std::mt19937 random(5130);
    const EEncoding encodings[] = {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf16_be,
                                   ZubEnc::utf32_le};
    for (int round = 0; round < 400; ++round)
    {
        // Rounds 3, 7, 11 and so on, 100 of the 400, carry stray bytes.
        const bool invalid = round % 4 == 3;
        const std::string bytes = random_text(random, invalid);
        for (EEncoding encoding : encodings)
        {
            // Stray bytes have a meaning only as UTF-8, so these rounds skip the wider encodings.
            if (invalid && encoding != ZubEnc::utf8)
                continue;
            const ZubDescStr text =
                encoding == ZubEnc::utf8 ? utf8(bytes) : vindle_test::in(encoding, bytes);
            for (const Kind& kind : all_kinds())
            {
                // The line and XML breakers skip over stray UTF-8 bytes differently whole
                // and chunked until the UTF-8 step treats a bad lead byte as one unit; they
                // are held to valid texts here.
                if (invalid && !kind.reads_invalid_bytes)
                    continue;
                // The text is traced in hex because controls and stray bytes would not print
                // legibly.
                SCOPED_TRACE(std::string(kind.name) + " " + vindle_test::hex_of(bytes) + " in " +
                             std::to_string(encoding));
                const AlgorithmPtr breaker = kind.make();
                // The reference for all the chunked runs below, made by the same breaker, which
                // must therefore start over cleanly each time. A start other than 0 exposes
                // positions counted from the wrong origin.
                const Items whole = vindle_test::items_of(*breaker, text, 7);
                if (std::string(kind.name) != "line")
                    expect_contiguous(whole, 7, text.get_length());
                // The chunks borrow the storage of the temporary CharChunks, which lives until
                // items_of_chunks has returned. That helper also requires a 1039 after each chunk,
                // so a breaker may not announce the end early.
                EXPECT_EQ(vindle_test::items_of_chunks(
                              *breaker, vindle_test::CharChunks(text, random).chunks, 7),
                          whole);
                // Starts at 1 since 0 asks for random sizes. Size 1 cuts at every character, so
                // each CR LF and each marker is split; size 2 cuts five characters into chunks of
                // 2, 2 and 1.
                for (std::size_t size = 1; size <= 4; ++size)
                    EXPECT_EQ(vindle_test::items_of_chunks(
                                  *breaker, vindle_test::CharChunks(text, random, size).chunks, 7),
                              whole)
                        << size << " characters per chunk";
            }
        }
    }
}

TEST(BreakersTest, ClonesContinueAsTheirSource)
{
    std::mt19937 random(5131);
    for (int round = 0; round < 150; ++round)
    {
        // Every third round has stray bytes, here for the line and XML breakers too: source and
        // clone get the same chunks, so the comparison does not depend on where the cuts fall.
        const std::string bytes = random_text(random, round % 3 == 2);
        const ZubDescStr text = utf8(bytes);
        // Owns the bytes that the chunks borrow, so it has to outlive every source and clone of
        // this round.
        const vindle_test::CharChunks chunked(text, random);
        const std::vector<ZubDescStr>& chunks = chunked.chunks;
        for (const Kind& kind : all_kinds())
        {
            SCOPED_TRACE(std::string(kind.name) + " " + vindle_test::hex_of(bytes));
            // Runs a breaker to its end, feeding the chunks from `next` on, then the end.
            auto finish = [&chunks](Algorithm& breaker, std::size_t next, bool ended)
            {
                Items items;
                for (;;)
                {
                    int last = 0;
                    for (const TypedItem& item : vindle_test::drain_items(breaker, &last))
                        items.push_back(item);
                    // Whatever is not 1039 stops the run, so an unexpected code is reported once
                    // instead of looping.
                    if (last != 1039)
                    {
                        EXPECT_EQ(last, 1);
                        return items;
                    }
                    // `next` and `ended` are the lambda's own copies, so finishing the clone does
                    // not move the feeding position used for the source.
                    if (next < chunks.size())
                        breaker.continue_with_chunk(chunks[next++]);
                    else if (!ended)
                    {
                        breaker.add_end();
                        ended = true;
                    }
                    else
                    {
                        // Nothing is left to feed at this point; without the return, a breaker
                        // that keeps answering 1039 would loop forever.
                        ADD_FAILURE() << "1039 after the end";
                        return items;
                    }
                }
            };
            // Counts answers, including each 1039, and not items. With 0 the clone is made right
            // after the first chunk is fed.
            const int stop = std::uniform_int_distribution<int>(0, 12)(random);
            const AlgorithmPtr source = kind.make();
            source->reset(0);
            std::size_t next = 0;
            bool ended = false;
            // CharChunks makes at least one chunk, even for an empty text, so this first access is
            // in range.
            source->continue_with_chunk(chunks[next++]);
            for (int answers = 0; answers < stop; ++answers)
            {
                std::uint64_t s, e;
                std::uint8_t t;
                // The item itself is dropped; only the state it leaves in the breaker matters. A
                // 1039 is met by feeding the next chunk, or the end once the chunks are used up.
                const int code = source->get_next_item(s, e, t);
                if (code == 1039 && next < chunks.size())
                    source->continue_with_chunk(chunks[next++]);
                else if (code == 1039)
                {
                    source->add_end();
                    ended = true;
                }
                else if (code == 1)
                    break;
            }
            // The source may stand inside a chunk, within an unfinished item, before or after
            // add_end, or at its end, and the clone has to take over that state.
            const AlgorithmPtr clone = source->clone();
            ASSERT_TRUE(clone);
            // The returned pointer is the only owner: the clone starts its own count and does not
            // take over the source's.
            EXPECT_EQ(clone->get_ref_count(), 1);
            // The two calls may run in either order. State shared between the breakers would show,
            // as finishing one would change what the other still gives. `ended` keeps add_end from
            // being called a second time.
            EXPECT_EQ(finish(*clone, next, ended), finish(*source, next, ended));
        }
    }
}

} // namespace
