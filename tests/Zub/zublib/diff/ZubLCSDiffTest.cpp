// The line comparison engine on worked examples: change lists, ordering, boundary shifting,
// discarding, forced changes, cancellation, the sizes it derives and its failures.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/support/LCSInputs.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using vindle_test::ChangeList;
using vindle_test::Lines;
using vindle_test::split_items;
using vindle_test::StringVectorInput;
using Change = ZubLCSDiff::SChange;

namespace
{
// The order is inserted, deleted, line0, line1, with the ignored flag cleared. ch(0, 3, 0, 0)
// therefore deletes three lines at the top.
Change ch(int32_t inserted, int32_t deleted, int32_t line0, int32_t line1)
{
    return Change{inserted, deleted, line0, line1, 0};
}

// Compares two inputs; `forward` null means no options at all.
ChangeList run(const Lines& a, const Lines& b, const bool* forward = nullptr, int* code = nullptr)
{
    // The engine is new for each call, so only the inputs and the order requested decide the
    // result.
    ZubLCSDiff engine;
    ZubSmartPtr<StringVectorInput> left(new StringVectorInput(a));
    ZubSmartPtr<StringVectorInput> right(new StringVectorInput(b));
    CombStorage<Change> list;
    ZubLCSDiff::SComputeOptions options;
    if (forward)
        options.forward_order = *forward;
    // Without a requested order a null options pointer is passed, not a default-made object, so
    // the tests also cover what the engine does on its own.
    const int result =
        engine.compute_difference(*left, *right, list, nullptr, forward ? &options : nullptr);
    // A caller that passes `code` judges the result itself; otherwise a failure is reported here.
    if (code)
        *code = result;
    else
        EXPECT_EQ(0, result);
    return vindle_test::to_vector(list);
}

ChangeList run_forward(const Lines& a, const Lines& b)
{
    const bool forward = true;
    return run(a, b, &forward);
}

Lines repeated(const std::string& line, size_t n)
{
    return Lines(n, line);
}

// Error descriptions are kept per thread. Read this straight after the failure it should describe,
// on the same thread.
std::string pending_message()
{
    return utf8_text(ZubError::get_thread_description().message);
}
} // namespace

TEST(ZubLCSDiff, EmptyIdenticalAndOneSidedInputs)
{
    int code = -1;
    EXPECT_TRUE(run({}, {}, nullptr, &code).empty());
    EXPECT_EQ(0, code);
    EXPECT_TRUE(run(split_items("a b c d"), split_items("a b c d")).empty());
    EXPECT_EQ(ChangeList{ch(5, 0, 0, 0)}, run({}, split_items("a b c d e")));
    EXPECT_EQ(ChangeList{ch(0, 3, 0, 0)}, run(split_items("a b c"), {}));
}

TEST(ZubLCSDiff, ReverseOrderByDefaultForwardOnRequest)
{
    const Lines a = split_items("a b c d e"), b = split_items("a X c d Y");
    CombStorage<Change> list;
    const ChangeList reverse = run(a, b);
    // The last change comes first by default. Its positions are still counted from the top of each
    // text, so the entries are the same as in forward order.
    EXPECT_EQ((ChangeList{ch(1, 1, 4, 4), ch(1, 1, 1, 1)}), reverse);
    for (const auto& c : reverse)
        list.push(c);
    int order = 0;
    EXPECT_TRUE(ZubLCSDiff::get_change_list_order(list, order));
    EXPECT_EQ(-1, order);

    const ChangeList forward = run_forward(a, b);
    EXPECT_EQ((ChangeList{ch(1, 1, 1, 1), ch(1, 1, 4, 4)}), forward);
    list.set_nb_elem(0);
    for (const auto& c : forward)
        list.push(c);
    EXPECT_TRUE(ZubLCSDiff::get_change_list_order(list, order));
    EXPECT_EQ(1, order);

    // One change has no direction: the function returns false, yet still sets the order to 1. The
    // variable is reset to 0 first so that the value is seen to be written.
    list.set_nb_elem(1);
    order = 0;
    EXPECT_FALSE(ZubLCSDiff::get_change_list_order(list, order));
    EXPECT_EQ(1, order);
}

TEST(ZubLCSDiff, RunsSlideAsGnuDiffPlacesThem)
{
    // GNU diff prints "2a3" and "1a2,1000" for these.
    EXPECT_EQ(ChangeList{ch(1, 0, 2, 2)}, run(split_items("a b c"), split_items("a b b c")));
    Lines many = repeated("x", 1000);
    many.push_back("y");
    EXPECT_EQ(ChangeList{ch(999, 0, 1, 1)}, run(Lines{"x", "y"}, many));
    // Without a change on the other side to move back to, a run goes down as far as it
    // can ("3,4d2").
    EXPECT_EQ(ChangeList{ch(0, 2, 2, 2)}, run_forward(split_items("a b a b c"), split_items("a b c")));
}

namespace
{
// Records the discard marks and class numbers of the last comparison.
class MarksProbe : public ZubLCSDiff
{
public:
    std::vector<int> marks[2];
    std::vector<unsigned> classes[2];

protected:
    // Copies the marks and class numbers during the callback, so the tests can read them after the
    // comparison has returned.
    void on_discard_marks(int side, const char* m, uint32_t n) override
    {
        marks[side].assign(m, m + n);
        classes[side].clear();
        for (uint32_t i = 0; i < n; ++i)
            classes[side].push_back(m_sides[side].equivs[i]);
    }
};

// Runs one comparison for its recorded marks; the change list itself is dropped.
void probe(MarksProbe& engine, const Lines& a, const Lines& b)
{
    ZubSmartPtr<StringVectorInput> left(new StringVectorInput(a));
    ZubSmartPtr<StringVectorInput> right(new StringVectorInput(b));
    CombStorage<Change> list;
    EXPECT_EQ(0, engine.compute_difference(*left, *right, list));
}
} // namespace

TEST(ZubLCSDiff, DiscardMarksSpareClassZero)
{
    Lines left = repeated("x", 50);
    left.push_back("y");
    const Lines right{"z", "x", "w"};
    MarksProbe first;
    probe(first, left, right);
    // x is class 0: never marked however often it occurs; z and w have no counterpart.
    EXPECT_EQ((std::vector<int>{1, 0, 1}), first.marks[1]);
    // The left side is numbered first: x is 0 and y is 1, so z and w on the right get 2 and 3.
    EXPECT_EQ((std::vector<unsigned>{2, 0, 3}), first.classes[1]);

    // A new first line takes class 0 and moves x to class 1, so x loses its exemption.
    left.insert(left.begin(), "v");
    MarksProbe second;
    probe(second, left, right);
    // Mark 1 means no counterpart on the other side, mark 2 a line with too many of them. The 50
    // copies of x on the left are far above the threshold of 5 for inputs this short.
    EXPECT_EQ((std::vector<int>{1, 2, 1}), second.marks[1]);
    EXPECT_EQ(0, second.marks[0][0]); // v is now class 0
    EXPECT_EQ(0, second.marks[0][1]); // x: one match on the right
    EXPECT_EQ(1, second.marks[0][51]); // y
}

TEST(ZubLCSDiff, ClassesAreDenseInOrderOfFirstAppearance)
{
    MarksProbe engine;
    probe(engine, split_items("p q p r"), split_items("s q p s"));
    // Numbers are given at the first sight of a text and reused for later copies, so the two p
    // share 0.
    EXPECT_EQ((std::vector<unsigned>{0, 1, 0, 2}), engine.classes[0]);
    // The right side continues the same numbering: q and p keep their left numbers, and s, new
    // here, takes the next free one, 3.
    EXPECT_EQ((std::vector<unsigned>{3, 1, 0, 3}), engine.classes[1]);
}

TEST(ZubLCSDiff, HashTableSizesAndLimits)
{
    // From 1 line on, the size is the largest prime not above the next greater power of two: 10
    // lines lead to 16 and so to 13, 16 lines to 32 and 31, 1000 lines to 1024 and 1021. No lines
    // still give one bucket.
    const std::pair<uint32_t, uint32_t> buckets[] = {{0, 1}, {1, 2}, {2, 3}, {10, 13}, {16, 31},
                                                     {1000, 1021}};
    for (auto [lines, expected] : buckets)
        EXPECT_EQ(expected, ZubLCSDiff::get_bucket_count(lines)) << lines;
    // The limit is about the square root of the count, as a power of two and at least 256. It
    // doubles for each two more binary digits: 131071 has 17 digits and gives 256, 131072 has 18
    // and gives 512.
    const std::pair<uint32_t, int32_t> limits[] = {{0, 256},       {131071, 256},  {131072, 512},
                                                   {524287, 512},  {1000000, 1024}, {4000000, 2048}};
    for (auto [kept, expected] : limits)
        EXPECT_EQ(expected, ZubLCSDiff::get_too_expensive(kept)) << kept;
    // The threshold starts at 5 and doubles at 128 and at each fourfold size after that. 200000
    // lies past six such steps (128, 512, 2048, 8192, 32768, 131072), so 5 * 64 = 320.
    const std::pair<uint32_t, uint32_t> many[] = {{0, 5}, {127, 5}, {128, 10}, {255, 10},
                                                  {256, 10}, {512, 20}, {200000, 320}};
    for (auto [n, expected] : many)
        EXPECT_EQ(expected, ZubLCSDiff::get_many_threshold(n)) << n;
}

TEST(ZubLCSDiff, ForcedChangesNeverMatchAndSkipTrimming)
{
    ZubLCSDiff::SComputeOptions options;
    options.forward_order = true;
    // The texts are equal, so skipping the common start and end would leave nothing to compare.
    // The forced line has to be reported even so.
    options.forced_changes.push(ch(1, 1, 1, 1));
    ZubLCSDiff engine;
    ChangeList changes;
    ASSERT_EQ(0, vindle_test::compare_lines(engine, split_items("a b c"), split_items("a b c"),
                                            changes, &options));
    EXPECT_EQ(ChangeList{ch(1, 1, 1, 1)}, changes);

    // Forced lines of class 0 are set aside too; the right side's copies then have
    // nothing to match.
    options.forced_changes.set_nb_elem(0);
    options.forced_changes.push(ch(0, 2, 0, 0));
    ASSERT_EQ(0, vindle_test::compare_lines(engine, split_items("a a b"), split_items("a a b"),
                                            changes, &options));
    // The forced change only deletes, at the two a on the left. The right side's a lines lose
    // their partners and turn into insertions, so the result is 2 inserted and 2 deleted.
    EXPECT_EQ(ChangeList{ch(2, 2, 0, 0)}, changes);
}

namespace
{
// Answering true lets the comparison go on and false asks it to stop. The counter shows how often
// the engine asked.
class CountingBreaker : public ZubRunnableBreaker
{
public:
    int polls = 0;
    bool answer = true;
    bool vrb_yield() override
    {
        ++polls;
        return answer;
    }
};
} // namespace

TEST(ZubLCSDiff, HashingPollsTheBreakerEvery10000Lines)
{
    ZubLCSDiff engine;
    CombStorage<Change> list;
    // The text repeats after 700 lines, and the prefix decides whether two inputs have lines in
    // common.
    auto lines = [](size_t n, const char* prefix) {
        Lines out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(prefix + std::to_string(i % 700));
        return out;
    };
    ZubSmartPtr<StringVectorInput> a(new StringVectorInput(lines(12000, "a"))),
        b(new StringVectorInput(lines(13000, "a")));
    CountingBreaker breaker;
    EXPECT_EQ(0, engine.compute_difference(*a, *b, list, &breaker));
    // The sides have 12000 and 13000 lines, 25000 together, which passes a multiple of 10000
    // twice.
    EXPECT_EQ(2, breaker.polls);

    ZubSmartPtr<StringVectorInput> c(new StringVectorInput(lines(5000, "c"))),
        d(new StringVectorInput(lines(4999, "d")));
    breaker.polls = 0;
    EXPECT_EQ(0, engine.compute_difference(*c, *d, list, &breaker));
    // 5000 + 4999 lines stay one short of 10000, so the breaker is not asked at all.
    EXPECT_EQ(0, breaker.polls);

    list.set_nb_elem(0);
    // A recognisable entry shows that a cancelled comparison returns 1004 and leaves the caller's
    // list untouched.
    list.push(ch(7, 7, 7, 7));
    breaker.answer = false;
    EXPECT_EQ(1004, engine.compute_difference(*a, *b, list, &breaker));
    ASSERT_EQ(1u, list.nb_elem());
    EXPECT_EQ(ch(7, 7, 7, 7), list[0]);

    // The engine is reusable after a cancelled comparison.
    EXPECT_EQ(0, engine.compute_difference(*c, *d, list, nullptr));
    // The prefixes differ, so no line matches and the whole text is one change. It also replaces
    // the entry left in the list.
    EXPECT_EQ(ChangeList{ch(4999, 5000, 0, 0)}, vindle_test::to_vector(list));
}

TEST(ZubLCSDiff, CostLimitStillGivesAValidScript)
{
    // 200 distinct texts over 100,000 lines per side: nothing is discarded and the search
    // runs into its cost limit.
    std::mt19937_64 rng(7);
    // The seed is fixed and the generator's sequence is set by the C++ standard, so each run
    // compares the same texts.
    Lines texts;
    for (int k = 0; k < 200; ++k)
        texts.push_back("text " + std::to_string(k));
    Lines a, b;
    for (int i = 0; i < 100000; ++i)
    {
        a.push_back(texts[rng() % 200]);
        b.push_back(texts[rng() % 200]);
    }
    ZubLCSDiff engine;
    ChangeList changes;
    ASSERT_EQ(0, vindle_test::compare_lines(engine, a, b, changes));
    // Once the search is cut short the script may be longer than needed, so only its validity is
    // checked, not its length.
    EXPECT_EQ("", vindle_test::check_edit_script(a, b, changes));
}

TEST(ZubLCSDiff, RandomInputsGiveValidScripts)
{
    // Small alphabets give many repeats: every result must rebuild the right side, and in
    // the reverse order the same changes come last first.
    std::mt19937_64 rng(11);
    // One engine serves the 300 rounds, so state left over from an earlier comparison would show
    // up as a wrong script.
    ZubLCSDiff engine;
    for (int round = 0; round < 300; ++round)
    {
        // One to six letters; with one letter every line drawn is the same, the extreme case of
        // repeats.
        const size_t alphabet = 1 + rng() % 6;
        Lines a(rng() % 80), b;
        for (auto& line : a)
            line = std::string(1, char('a' + rng() % alphabet));
        // A quarter of the lines is dropped on average, and one in five of the rest is drawn anew,
        // possibly as the same letter.
        for (const auto& line : a)
            if (rng() % 4)
                b.push_back(rng() % 5 ? line : std::string(1, char('a' + rng() % alphabet)));
        ChangeList forward;
        ASSERT_EQ(0, vindle_test::compare_lines(engine, a, b, forward));
        ASSERT_EQ("", vindle_test::check_edit_script(a, b, forward)) << round;
        // This run uses a fresh engine and no options, so it also compares the reused engine with
        // an unused one.
        ChangeList reverse = run(a, b);
        std::reverse(reverse.begin(), reverse.end());
        EXPECT_EQ(forward, reverse);
    }
}

TEST(ZubLCSDiff, BuildEditScriptFromHandMadeFlags)
{
    // Entries 0 and n + 1 are the guards at -1 and n.
    const bool flags0[] = {false, false, true, true, false, false, true, false};
    const bool flags1[] = {false, true, false, false, true, true, false, false};
    CombStorage<Change> list;
    // The pointers skip the first guard, so that index -1 and index n can both be read inside the
    // arrays.
    ZubLCSDiff::build_edit_script(flags0 + 1, flags1 + 1, 6, 6, list, true);
    const ChangeList forward = vindle_test::to_vector(list);
    EXPECT_EQ((ChangeList{ch(1, 0, 0, 0), ch(0, 2, 1, 2), ch(2, 0, 4, 3), ch(0, 1, 5, 6)}),
              forward);
    ZubLCSDiff::build_edit_script(flags0 + 1, flags1 + 1, 6, 6, list, false);
    ChangeList reverse = vindle_test::to_vector(list);
    std::reverse(reverse.begin(), reverse.end());
    EXPECT_EQ(forward, reverse);

    // Three unchanged lines on the left against two on the right.
    const bool bad0[] = {false, false, false, false, true, false};
    const bool bad1[] = {false, false, true, false, false};
    // Unchanged lines must pair up one to one. Both orders have to notice that they do not, rather
    // than return a list.
    for (bool direction : {true, false})
    {
        // The code stays 0 if nothing is thrown, which fails the check below.
        int code = 0;
        try
        {
            ZubLCSDiff::build_edit_script(bad0 + 1, bad1 + 1, 4, 3, list, direction);
        }
        catch (const ZubError& error)
        {
            code = error.code();
            EXPECT_EQ("in ZubLCSDiff::build_edit_script", pending_message());
        }
        EXPECT_EQ(1003, code) << direction;
    }
}

TEST(ZubLCSDiff, IgnoredFlagsAndSideSwapping)
{
    CombStorage<Change> list;
    list.push(Change{1, 2, 3, 4, 1});
    list.push(Change{5, 6, 7, 8, 0});
    list.push(Change{9, 10, 11, 12, 1});
    // The two numbers are a range whose end is excluded, and the last argument is the flag value
    // expected in it. An empty range, like this one, or a reversed one, like the next, counts as
    // true.
    EXPECT_TRUE(ZubLCSDiff::are_all_changes_ignored(list, 0, 0, 1));
    EXPECT_TRUE(ZubLCSDiff::are_all_changes_ignored(list, 2, 1, 1));
    EXPECT_TRUE(ZubLCSDiff::are_all_changes_ignored(list, 0, 1, 1));
    // The range covers entries 0 and 1, and entry 1 is not ignored.
    EXPECT_FALSE(ZubLCSDiff::are_all_changes_ignored(list, 0, 2, 1));
    // Looking for flag 0 in entry 1 alone is true, since that entry is the one that is not
    // ignored.
    EXPECT_TRUE(ZubLCSDiff::are_all_changes_ignored(list, 1, 2, 0));
    EXPECT_TRUE(ZubLCSDiff::are_all_changes_ignored(list, 2, 3, 1));

    const ChangeList before = vindle_test::to_vector(list);
    ZubLCSDiff::swap_change_sides(list);
    // The counts and the positions trade places in the same list, while the ignored flag stays.
    // Swapping twice therefore restores the list.
    EXPECT_EQ((Change{2, 1, 4, 3, 1}), list[0]);
    ZubLCSDiff::swap_change_sides(list);
    EXPECT_EQ(before, vindle_test::to_vector(list));
}

TEST(ZubLCSDiff, FailuresAreReturnedWithTheirContext)
{
    ZubLCSDiff engine;
    CombStorage<Change> list;
    list.push(ch(1, 1, 1, 1));
    ZubSmartPtr<StringVectorInput> a(new StringVectorInput(split_items("a b c d"))),
        b(new StringVectorInput(split_items("a c d")));
    // The input throws part way through reading. The engine returns the code instead of letting
    // the exception out, and the list keeps its one entry.
    b->throw_at = 2;
    EXPECT_EQ(1090, engine.compute_difference(*a, *b, list));
    EXPECT_EQ(1u, list.nb_elem());

    // Announced counts that 32-bit indexes cannot address are refused before allocating.
    b->throw_at = -1;
    // The two announced counts add up to INT32_MAX - 2, which is already refused: the limit lies a
    // little below the largest 32-bit value.
    a->announced = INT32_MAX - 4;
    b->announced = 2;
    EXPECT_EQ(1024, engine.compute_difference(*a, *b, list));
    EXPECT_EQ("in ZubLCSDiff::compute_input_infos", pending_message());
    // The announced 1 is below the three lines the input really has. The result still covers them,
    // so the count serves as an estimate and not as the end of the input.
    b->announced = 1;
    a->announced = -1;
    EXPECT_EQ(0, engine.compute_difference(*a, *b, list));
    EXPECT_EQ(ChangeList{ch(0, 1, 1, 1)}, vindle_test::to_vector(list));
}

namespace
{
// Lines that may be hashed and compared on any thread, their keys cut to `key_mask` so that
// unequal lines share keys as often as asked.
class AnyThreadInput : public StringVectorInput
{
public:
    AnyThreadInput(Lines lines, uint32_t key_mask)
        : StringVectorInput(std::move(lines)), m_key_mask(key_mask)
    {
    }
    bool hash_key(Iterator& iterator, uint32_t& key) override
    {
        if (!StringVectorInput::hash_key(iterator, key))
            return false;
        // Cutting the key makes unequal lines collide, so that only comparing their texts can tell
        // them apart. Equal lines still share a key.
        key &= m_key_mask;
        return true;
    }
    // Both answers have to be true for this input to allow work on several threads; they are what
    // sets it apart from the plain string input.
    bool hashes_on_any_thread() const override { return true; }
    bool compares_on_any_thread() const override { return true; }

private:
    uint32_t m_key_mask;
};
} // namespace

// Lines sorted into classes by shards of the buckets on several threads get the class
// numbers, discard marks and changes of one thread: mostly distinct lines, a handful of
// lines repeated, keys shared by unequal lines, sides of different lengths.
TEST(ZubLCSDiff, ClassesSortedOnSeveralThreadsAreThoseOfOne)
{
    struct Case
    {
        const char* name;
        uint32_t distinct; // lines drawn from this many texts
        uint32_t key_mask;
        size_t left_lines, right_lines;
    };
    // The mask decides how many keys are left: 0x3FF keeps 10 bits, or 1024 keys, 0xF keeps 16,
    // and 0 puts all lines under one key.
    const Case cases[] = {
        {"mostly distinct", 1000000, 0xFFFFFFFFu, 25000, 26000},
        {"mostly distinct, 1024 keys", 1000000, 0x3FFu, 25000, 21000},
        {"a handful repeated, one key", 40, 0u, 22000, 24000},
        {"a few hundred, 16 keys", 300, 0xFu, 30000, 20000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The seed comes from the case itself, so each case draws the same lines on each run.
        std::mt19937 random(c.distinct ^ c.key_mask);
        auto draw = [&](size_t n)
        {
            Lines out;
            for (size_t i = 0; i < n; ++i)
                out.push_back("line " + std::to_string(random() % c.distinct));
            return out;
        };
        Lines left = draw(c.left_lines);
        // The right side: the left one edited, so that lines match across the sides.
        Lines right;
        // The index also moves on when an edited line is written, so that line replaces left[i]
        // instead of shifting the rest. If the right side is longer it ends in newly drawn lines;
        // if shorter, the left tail has no counterpart.
        for (size_t i = 0; right.size() < c.right_lines; ++i)
        {
            if (random() % 100 == 0)
                right.push_back("edited " + std::to_string(random() % c.distinct));
            else if (i < left.size())
                right.push_back(left[i]);
            else
                right.push_back("line " + std::to_string(random() % c.distinct));
        }
        auto compare = [&](int32_t threads, MarksProbe& engine)
        {
            // The thread count is the only thing that differs between calls; the inputs are
            // rebuilt from the same lines and mask.
            engine.set_thread_count(threads);
            ZubSmartPtr<AnyThreadInput> a(new AnyThreadInput(left, c.key_mask));
            ZubSmartPtr<AnyThreadInput> b(new AnyThreadInput(right, c.key_mask));
            CombStorage<Change> list;
            EXPECT_EQ(0, engine.compute_difference(*a, *b, list));
            return vindle_test::to_vector(list);
        };
        MarksProbe one;
        const ChangeList expected = compare(1, one);
        // An empty list would make the comparisons below pass without showing much.
        EXPECT_FALSE(expected.empty());
        for (const int32_t threads : {2, 3, 4, 8})
        {
            MarksProbe several;
            EXPECT_EQ(expected, compare(threads, several)) << threads << " threads";
            for (int side = 0; side < 2; ++side)
            {
                // Equal changes alone could hide classes numbered in another order, so the class
                // numbers and marks are compared as well.
                EXPECT_EQ(one.classes[side], several.classes[side]) << threads << " threads";
                EXPECT_EQ(one.marks[side], several.marks[side]) << threads << " threads";
            }
        }
    }
    // A stop asked for while the shards work ends the comparison as cancelled.
    CountingBreaker refusing;
    // Refusing from the first poll makes the stop fall as early as the engine asks.
    refusing.answer = false;
    ZubLCSDiff engine;
    engine.set_thread_count(4);
    ZubSmartPtr<AnyThreadInput> a(new AnyThreadInput(repeated("x", 25000), 0xFFFFFFFFu));
    ZubSmartPtr<AnyThreadInput> b(new AnyThreadInput(repeated("y", 25000), 0xFFFFFFFFu));
    CombStorage<Change> list;
    EXPECT_EQ(1004, engine.compute_difference(*a, *b, list, &refusing));
}
