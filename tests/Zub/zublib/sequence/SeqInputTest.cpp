// Sequence inputs: the common count of equal units (code units, rounded to the item
// size, polls and progress, forward and backward, across blocks of UTF-8 and UTF-16
// against a unit-by-unit count), the defaults of the contract, the connection of a chain, and the
// shifted coordinate space.
#include "Zub/zublib/sequence/SeqInput.h"

#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Context = ZubTextEnumerator::IterationContext;
using ull = unsigned long long;

// An input over a text with a chosen item size; records how it was connected.
class TextInput final : public Zub::AlgorithmSpecificInfoRefCount<TextSeqInput>
{
public:
    explicit TextInput(ZubSmartPtr<ZubTextEnumerator> text = {}, uint32_t item_size = 1)
        : m_text(std::move(text)), m_item_size(item_size), m_space(new ShiftedCoordinateSpace())
    {
    }

    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override { return m_text; }
    uint32_t get_item_size() override { return m_item_size; }
    ZubSmartPtr<ICoordinateSpace> get_coordinate_space() override { return m_space; }
    // Keeps what it was given and counts the calls, so the chain test can see that connecting
    // hands over the lower input's text and space exactly once.
    void set_source(const ZubSmartPtr<ZubTextEnumerator>& text,
                    const ZubSmartPtr<ICoordinateSpace>& space) override
    {
        source_text = text;
        source_space = space;
        ++set_source_calls;
    }
    void set_source_input(const ZubSmartPtr<TextSeqInput>& lower) override
    {
        // The helper does the connecting: it stores lower in m_lower and calls set_source above
        // with the text and space of lower, as the chain test checks.
        connect_source_input(m_lower, lower);
    }
    int get_kind() override { return 2; }
    ZubSmartPtr<TextSeqInput> create_similar() override
    {
        return ZubSmartPtr<TextSeqInput>(new TextInput(m_text, m_item_size));
    }
    ZubError prepare(const Zub::SRange1<ull>& range, ZubRunnableBreaker* breaker) override
    {
        return prepare_lower(m_lower, range, breaker);
    }

    const ZubSmartPtr<TextSeqInput>& lower() const { return m_lower; }

    ZubSmartPtr<ZubTextEnumerator> source_text;
    ZubSmartPtr<ICoordinateSpace> source_space;
    int set_source_calls = 0;

private:
    ZubSmartPtr<ZubTextEnumerator> m_text;
    uint32_t m_item_size;
    ZubSmartPtr<ICoordinateSpace> m_space;
    ZubSmartPtr<TextSeqInput> m_lower;
};

// Gives the same answer to each poll and counts the polls. False asks the count to stop, true lets
// it go on.
class CountingBreaker final : public ZubRunnableBreaker
{
public:
    explicit CountingBreaker(bool answer) : m_answer(answer) {}
    bool vrb_yield() override
    {
        ++asked;
        return m_answer;
    }
    int asked = 0;

private:
    bool m_answer;
};

class Progress final : public Zub::IProgressW
{
public:
    void set_value(uint64_t value) override { values.push_back(value); }
    std::vector<uint64_t> values;
};

ZubSmartPtr<ZubTextEnumerator> text(const std::string& utf8, EEncoding encoding = ZubEnc::utf8)
{
    return ZubSmartPtr<ZubTextEnumerator>(
        new ZubDescStrTextEnumerator(vindle_test::utf8(utf8).converted(encoding, true)));
}

// Blocks of `units` code units, each block its own buffer.
ZubSmartPtr<ZubTextEnumerator> blocks(const std::string& bytes, uint32_t units,
                                      EEncoding encoding = ZubEnc::utf8)
{
    return ZubSmartPtr<ZubTextEnumerator>(
        new vindle_test::BytesEnumerator(bytes, encoding, units, true));
}

// Each letter as one UTF-16LE unit; 'z' differs from its letter in the unit's high byte.
std::string utf16_units(const std::string& letters)
{
    // Bytes are appended low first. "az" becomes 61 00 61 01 in hex: the low bytes agree, so only
    // a comparison of whole units tells the letters apart.
    std::string out;
    for (char c : letters)
    {
        out += c == 'z' ? 'a' : c;
        out += c == 'z' ? '\x01' : '\0';
    }
    return out;
}

struct Count
{
    ZubError code;
    ull length;
};

// Runs one count with fresh iteration contexts, so no position carries over from an earlier call.
// Null limits leave the run bounded by the texts alone; otherwise they hold one bound per side, an
// end going forward and a lowest position going backward.
Count count(TextInput& input, ZubTextEnumerator* a, ZubTextEnumerator* b, ull start0, ull start1,
            bool backward, Zub::IProgressW* progress = nullptr,
            ZubRunnableBreaker* breaker = nullptr, const ull* limits = nullptr)
{
    Context ca(a, 4);
    Context cb(b, 4);
    // A value no test expects as a count, so a call that fails without writing its result can be
    // told from one that returned 0.
    ull length = 777;
    const ZubError code = backward ? input.count_equal_backward(ca, nullptr, cb, start0, start1,
                                                                length, progress, breaker, limits)
                                   : input.count_equal_forward(ca, nullptr, cb, start0, start1,
                                                               length, progress, breaker, limits);
    return {code, length};
}

TEST(SeqInputTest, CountsEqualCodeUnitsRoundedToTheItemSize)
{
    struct Case
    {
        const char* a;
        const char* b;
        EEncoding encoding;
        uint32_t item_size;
        // Going backward, a start is the position just after the first unit compared: 4 in "xabc"
        // begins with the c.
        ull start0, start1;
        bool backward;
        ull expected;
    };
    // An item size of 2 rounds the run down to whole items: "abcx" and "abcy" share 3 units, which
    // give 2. A run also ends with the shorter remainder, so "aaaa" from 1 against "aaaaaa" from 0
    // gives 3.
    const Case cases[] = {
        {"abcx", "abcy", ZubEnc::utf8, 1, 0, 0, false, 3},
        {"abcx", "abcy", ZubEnc::utf8, 2, 0, 0, false, 2},
        {"xabc", "yabc", ZubEnc::utf8, 1, 4, 4, true, 3},
        {"xabc", "yabc", ZubEnc::utf8, 2, 4, 4, true, 2},
        // Multi-byte characters count their units: é is 2, the emoji 4.
        {"h\xC3\xA9llo\xF0\x9F\x98\x80!", "h\xC3\xA9llo\xF0\x9F\x98\x80?", ZubEnc::utf8, 1, 0, 0,
         false, 10},
        {"\xC3\xA9\xC3\xA9z", "\xC3\xA9\xC3\xA9z", ZubEnc::utf8, 1, 5, 5, true, 5},
        // Units of one character compared one by one: é and è share their first byte.
        {"\xC3\xA9", "\xC3\xA8", ZubEnc::utf8, 1, 0, 0, false, 1},
        {"abcx", "abcy", ZubEnc::utf16_le, 1, 0, 0, false, 3},
        {"ab\xE2\x82\xACx", "ab\xE2\x82\xACy", ZubEnc::utf16_be, 1, 0, 0, false, 3},
        {"aaaa", "aaaaaa", ZubEnc::utf8, 1, 1, 0, false, 3},
        {"abc", "abc", ZubEnc::utf8, 1, 3, 0, false, 0},
        {"", "abc", ZubEnc::utf8, 1, 0, 3, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b << " size " << c.item_size
                                        << (c.backward ? " backward" : ""));
        auto a = text(c.a, c.encoding);
        auto b = text(c.b, c.encoding);
        TextInput input(a, c.item_size);
        Progress progress;
        const Count got =
            count(input, a.pointer(), b.pointer(), c.start0, c.start1, c.backward, &progress);
        EXPECT_EQ(got.code.code(), 0);
        EXPECT_EQ(got.length, c.expected);
        // Progress starts from the units already passed on both sides together: 1 + 0 for the
        // "aaaa" case, and going backward the distance from both ends, 4 + 4 - 8 = 0 for "xabc".
        // These texts are too short for a second report.
        const ull first = c.backward ? a->get_length() + b->get_length() - (c.start0 + c.start1)
                                     : c.start0 + c.start1;
        EXPECT_EQ(progress.values, std::vector<uint64_t>{first});
    }

    // Limits bound the run on each side.
    auto a = text("abcdefgh");
    auto b = text("abcdefgh");
    TextInput input(a);
    // Side 0 allows 5 - 1 = 4 units and side 1 allows 7 - 1 = 6; the smaller wins.
    const ull ends[] = {5, 7};
    EXPECT_EQ(count(input, a.pointer(), b.pointer(), 1, 1, false, nullptr, nullptr, ends).length,
              4u);
    const ull lows[] = {2, 1};
    EXPECT_EQ(count(input, a.pointer(), b.pointer(), 7, 7, true, nullptr, nullptr, lows).length,
              5u);
}

TEST(SeqInputTest, PollsEveryHundredThousandUnitsAndReportsProgress)
{
    for (const bool backward : {false, true})
    {
        SCOPED_TRACE(backward ? "backward" : "forward");
        // Blocks of 7,000 units: the polls fall inside blocks, not at their edges.
        const std::string run(250000, 'r');
        auto a = blocks(run, 7000);
        auto b = blocks(run, 7000);
        TextInput input(a);
        const ull start = backward ? 250000 : 0;

        // The refusal at the first poll must end the count with code 1004 and leave the result
        // alone. Only the initial 0 is reported, so the breaker is asked before progress for that
        // poll is sent.
        CountingBreaker refuse(false);
        Progress stopped;
        const Count cancelled =
            count(input, a.pointer(), b.pointer(), start, start, backward, &stopped, &refuse);
        EXPECT_EQ(cancelled.code.code(), 1004);
        EXPECT_EQ(cancelled.length, 777u); // untouched
        EXPECT_EQ(refuse.asked, 1);
        EXPECT_EQ(stopped.values, std::vector<uint64_t>{0});

        // With 250,000 units, polls fall after 100,000 and 200,000, and the run ends before a
        // third. Progress adds both sides, so each poll moves it by 200,000.
        CountingBreaker allow(true);
        Progress progress;
        const Count whole =
            count(input, a.pointer(), b.pointer(), start, start, backward, &progress, &allow);
        EXPECT_EQ(whole.code.code(), 0);
        EXPECT_EQ(whole.length, 250000u);
        EXPECT_EQ(allow.asked, 2);
        EXPECT_EQ(progress.values, (std::vector<uint64_t>{0, 200000, 400000}));
    }
}

TEST(SeqInputTest, CountsAcrossBlocksAsByteComparisonDoes)
{
    std::mt19937 random(149);
    for (int round = 0; round < 300; ++round)
    {
        // At least one letter, so the modulo by the size of y below never divides by zero. Two
        // letters only, so that runs of some length match even from different starts.
        std::string x(1 + random() % 200, 'a');
        for (char& ch : x)
            ch = char('a' + random() % 2);
        std::string y = x;
        // About two rounds in three get one differing letter, and about half get a longer y; the
        // remaining rounds compare equal texts, whose runs can reach the end.
        if (random() % 3 && !y.empty())
            y[random() % y.size()] = 'z';
        if (random() % 2)
            y += "tail";
        const bool units16 = round % 2 == 1;
        // Block sizes from 1 to 9 units are drawn separately for each side, so block edges need
        // not line up. Each letter is one unit in both encodings, which lets the loops below count
        // letters in x and y directly.
        auto a = units16 ? blocks(utf16_units(x), 1 + random() % 9, ZubEnc::utf16_le)
                         : blocks(x, 1 + random() % 9);
        auto b = units16 ? blocks(utf16_units(y), 1 + random() % 9, ZubEnc::utf16_le)
                         : blocks(y, 1 + random() % 9);
        TextInput input(a);
        const ull s0 = random() % (x.size() + 1);
        const ull s1 = random() % (y.size() + 1);
        ull forward = 0;
        while (s0 + forward < x.size() && s1 + forward < y.size() &&
               x[s0 + forward] == y[s1 + forward])
            ++forward;
        ull backward = 0;
        // The bounds come first, as s0 - 1 - backward would wrap below zero once backward reaches
        // s0.
        while (backward < s0 && backward < s1 && x[s0 - 1 - backward] == y[s1 - 1 - backward])
            ++backward;
        SCOPED_TRACE(testing::Message() << x << " / " << y << " at " << s0 << ", " << s1);
        EXPECT_EQ(count(input, a.pointer(), b.pointer(), s0, s1, false).length, forward);
        EXPECT_EQ(count(input, a.pointer(), b.pointer(), s0, s1, true).length, backward);
    }
}

TEST(SeqInputTest, ContractDefaultsAndChainConnection)
{
    auto lowest_text = text("lower text");
    ZubSmartPtr<TextInput> lower(new TextInput(lowest_text));
    ZubSmartPtr<TextInput> upper(new TextInput());

    // A layer on nothing, with no work of its own, is ready at once.
    EXPECT_EQ(upper->prepare(Zub::SRange1<ull>(0, 10), nullptr).code(), 0);
    Context context(lowest_text.pointer(), 4);
    EXPECT_EQ(upper->tighten_range_to_legitimate(context, Zub::SRange1<ull>(3, 8)),
              Zub::SRange1<ull>(3, 8));
    EXPECT_FALSE(upper->get_diff_shared_state_holder());
    EXPECT_FALSE(upper->clone_uninitialized()); // no registered constructor
    EXPECT_STREQ(upper->GetClassInfo()->GetClassName(),
                 wxT("Zub::Differentiation::Seq::TextSeqInput"));

    upper->set_source_input(ZubSmartPtr<TextSeqInput>(lower.pointer()));
    EXPECT_EQ(upper->lower().pointer(), lower.pointer());
    EXPECT_EQ(upper->set_source_calls, 1);
    EXPECT_EQ(upper->source_text.pointer(), lowest_text.pointer());
    EXPECT_EQ(upper->source_space.pointer(), lower->get_coordinate_space().pointer());
    // The temporary pointer passed above has already given its reference back, which leaves two.
    EXPECT_EQ(lower->get_ref_count(0), 2); // ours and the upper input's
    // The call now goes down to lower, which has nothing beneath it and answers 0 at once.
    EXPECT_EQ(upper->prepare(Zub::SRange1<ull>(0, 10), nullptr).code(), 0);
}

TEST(SeqInputTest, ShiftedCoordinateSpace)
{
    const ull all = ~0ull;
    ZubSmartPtr<ShiftedCoordinateSpace> base(new ShiftedCoordinateSpace());
    // Without arguments the space covers both sides with no shift, from 0 to the largest unsigned
    // value.
    EXPECT_EQ(base->get_applicability_range(), Zub::SRange2<ull>(0, 0, all, all));
    EXPECT_TRUE(base->is_identity());
    const IChangeListConst* local = base->get_local_changes();
    // No changes means an empty list, not a null pointer, and repeated calls return the same
    // object. The space keeps it, hence must_free_local_changes is false and callers must not
    // delete it.
    EXPECT_EQ(local->nb_elem(), 0u);
    EXPECT_EQ(base->get_local_changes(), local);
    EXPECT_EQ(base->get_changes(), local);
    EXPECT_FALSE(base->must_free_local_changes());
    EXPECT_FALSE(base->is_grouping());
    bool flag = false;
    EXPECT_FALSE(base->might_operate_replacements(flag));
    EXPECT_FALSE(base->get_base_coordinate_space());

    ZubSmartPtr<ShiftedCoordinateSpace> shifted(new ShiftedCoordinateSpace(5, 10));
    // Shift 5 and length 10: side 0 spans 5 to 5 + 10 = 15 while side 1 spans 0 to 10, so position
    // 3 on side 1 answers to 8 on side 0.
    EXPECT_EQ(shifted->get_applicability_range(), Zub::SRange2<ull>(5, 0, 15, 10));
    EXPECT_FALSE(shifted->is_identity());
    shifted->set_base_coordinate_space(ZubSmartPtr<ICoordinateSpace>(base.pointer()));
    EXPECT_EQ(shifted->get_base_coordinate_space().pointer(), base.pointer());
}

} // namespace
