// Zub::Text::TextWrapper: line ends of the line breaker over plain and folded texts, the
// splice of the line ends by edits, lazy wrappings with dirty stretches, the stopping
// breaker of wrap_all_dirty, failing breakers, exclusion ranges, and a seeded property
// run of edits, folds, unfolds and placeholder changes against brute-force oracles.
#include "Zub/zublib/text/TextWrapper.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingLineBreakingRestartStatesProvider.h"
#include "Zub/zublib/text/FoldedPositions.h"
#include "Zub/zublib/text/FoldedTextEnumerator.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using vindle_test::bytes_of;
using vindle_test::utf8;
using Range = Zub::SRange1<unsigned long long>;
using Ends = std::vector<unsigned long long>;
using EditorPtr = ZubSmartPtr<Zub::GapBufferTextEditor>;
using Zub::Text::TextWrapper;

// ---- Test breakers and helpers --------------------------------------------------------

// Cuts each run from `reset` into items of `width` units (the last one shorter). Its
// items depend on the distance from the start, so it has no state-transition bound.
class FixedWidthAlgorithm : public ZubTextBreaking::Algorithm
{
public:
    explicit FixedWidthAlgorithm(std::uint64_t width) : m_width(width) {}

    ZubSmartPtr<Algorithm> clone() const override
    {
        return ZubSmartPtr<Algorithm>(new FixedWidthAlgorithm(*this));
    }
    void continue_with_chunk(const ZubDescStr& chunk) override { m_fed += chunk.get_length(); }
    void reset(std::uint64_t position) override
    {
        m_item_start = m_fed = position;
        m_end = false;
    }
    void add_end() override { m_end = true; }
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override
    {
        type = 0;
        if (m_fed - m_item_start >= m_width || (m_end && m_fed > m_item_start))
        {
            start = m_item_start;
            end = std::min(m_item_start + m_width, m_fed);
            m_item_start = end;
            return 0;
        }
        return m_end ? 1 : 1039;
    }

private:
    FixedWidthAlgorithm(const FixedWidthAlgorithm& other) = default;

    std::uint64_t m_width;
    std::uint64_t m_item_start = 0;
    std::uint64_t m_fed = 0;
    bool m_end = false;
};

// Answers 1039 until the end, then fails with `code`.
class FailingAlgorithm : public ZubTextBreaking::Algorithm
{
public:
    explicit FailingAlgorithm(int code) : m_code(code) {}
    ZubSmartPtr<Algorithm> clone() const override
    {
        return ZubSmartPtr<Algorithm>(new FailingAlgorithm(m_code));
    }
    void continue_with_chunk(const ZubDescStr&) override {}
    void reset(std::uint64_t) override { m_end = false; }
    void add_end() override { m_end = true; }
    int get_next_item(std::uint64_t&, std::uint64_t&, std::uint8_t&) override
    {
        return m_end ? m_code : 1039;
    }

private:
    int m_code;
    bool m_end = false;
};

// Says yes `allowed` times, then no.
class CountingBreaker : public ZubRunnableBreaker
{
public:
    explicit CountingBreaker(int allowed) : m_allowed(allowed) {}
    bool vrb_yield() override
    {
        ++asked;
        return m_allowed-- > 0;
    }
    int asked = 0;

private:
    int m_allowed;
};

// Sorted, disjoint exclusion ranges held in a vector.
class VectorRanges : public TextWrapper::ExclusionRanges
{
public:
    explicit VectorRanges(std::vector<Range> r) : ranges(std::move(r)) {}
    Range operator[](unsigned long i) const override { return ranges[i]; }
    std::uint32_t nb_elem() const override { return std::uint32_t(ranges.size()); }
    std::vector<Range> ranges;
};

// Forwards the splices of an editor to a wrapper (the wrapper over the plain text).
class Forwarder : public Zub::ITextEditorWatcher
{
public:
    Forwarder(Zub::TextEditor* editor, TextWrapper& wrapper)
        : watcher(this, editor), target(wrapper)
    {
    }
    void tew_spliced(ZubWatcher<Zub::TextEditor>&, const Zub::TextEditor::Range& range,
                     std::uint64_t inserted) override
    {
        target.wrapping_evolved(0, {range.start, range.length, inserted});
    }
    ZubWatcher<Zub::TextEditor> watcher;
    TextWrapper& target;
};

EditorPtr editor_with(const std::string& text)
{
    EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    editor->set_text(utf8(text));
    return editor;
}

Ends ends_of(const TextWrapper& wrapper, std::uint32_t index)
{
    const TextWrapper::LineEnds& store = wrapper.get_line_ends(index);
    Ends out;
    for (unsigned long i = 0; i < store.nb_elem(); ++i)
        out.push_back(store[i]);
    return out;
}

bool strictly_inside(const std::vector<Range>& ranges, unsigned long long p)
{
    for (const Range& r : ranges)
        if (r.start < p && p < r.end)
            return true;
    return false;
}

// Brute-force line ends: after each LF, after each CR not followed by LF, and the end;
// ends strictly inside an exclusion range dropped.
Ends naive_line_ends(const std::string& text, const std::vector<Range>& exclusions = {})
{
    Ends out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const bool end =
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (end && i + 1 < text.size() && !strictly_inside(exclusions, i + 1))
            out.push_back(i + 1);
    }
    out.push_back(text.size());
    return out;
}

// Brute-force layered cut: each line of `parent` cut every `width` units, ends strictly
// inside an exclusion range dropped, parent ends kept.
Ends naive_fixed_width(const Ends& parent, std::uint64_t width,
                       const std::vector<Range>& exclusions = {})
{
    Ends out;
    unsigned long long start = 0;
    for (unsigned long long end : parent)
    {
        for (unsigned long long p = start + width; p < end; p += width)
            if (!strictly_inside(exclusions, p))
                out.push_back(p);
        out.push_back(end);
        start = end;
    }
    return out;
}

ZubSmartPtr<ZubTextBreaking::Algorithm> line_breaker()
{
    return ZubSmartPtr<ZubTextBreaking::Algorithm>(new ZubTextBreaking::LineAlgorithm());
}

ZubSmartPtr<Zub::IOnDemandStreamRestartStates>
restarts_over(const ZubSmartPtr<ZubTextEnumerator>& t)
{
    return ZubSmartPtr<Zub::IOnDemandStreamRestartStates>(
        new ZubTextBreaking::LineBreakingRestartStatesProvider(t));
}

// One wrapping (the line breaker with restart states, recomputed at once) over `text`,
// plus an optional lazy fixed-width wrapping.
void set_up(TextWrapper& wrapper, const ZubSmartPtr<ZubTextEnumerator>& text, std::uint32_t count,
            std::uint32_t valid, std::uint64_t width = 3)
{
    wrapper.set_wrapping_count(count);
    wrapper.set_valid_count(valid);
    wrapper.set_wrapped_text(text);
    wrapper.set_wrapping_algorithm(0, line_breaker(), restarts_over(text));
    if (count > 1)
        wrapper.set_wrapping_algorithm(
            1, ZubSmartPtr<ZubTextBreaking::Algorithm>(new FixedWidthAlgorithm(width)), {});
}

// ---- Line breaker over a plain editor --------------------------------------------------

TEST(TextWrapperTest, EmptyTextLeavesOneEndAtZeroInEveryWrapping)
{
    for (std::uint32_t valid : {0u, 1u, 2u})
    {
        EditorPtr editor = editor_with("");
        TextWrapper wrapper;
        set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 2, valid);
        wrapper.wrap_all_dirty(nullptr);
        EXPECT_EQ(ends_of(wrapper, 0), Ends({0})) << valid;
        EXPECT_EQ(ends_of(wrapper, 1), Ends({0})) << valid;
        EXPECT_EQ(wrapper.get_dirty_count(), 0) << valid;
    }
    TextWrapper no_text;
    no_text.set_wrapping_count(2);
    no_text.set_wrapped_text({});
    EXPECT_EQ(ends_of(no_text, 0), Ends({0}));
    EXPECT_EQ(ends_of(no_text, 1), Ends({0}));
}

TEST(TextWrapperTest, LineEndsOfTheLineBreaker)
{
    struct Case
    {
        std::string text;
        Ends ends;
    };
    const Case cases[] = {
        {"a\nbb\nc", {2, 5, 6}},
        {"a\nbb\n", {2, 5}},        // the final empty item adds nothing
        {"a\r\nb\rc\r", {3, 5, 7}}, // CR LF, lone CR, CR at the end
        {"abc", {3}},
        {"\n\n", {1, 2}},
    };
    for (const Case& c : cases)
    {
        EditorPtr editor = editor_with(c.text);
        TextWrapper wrapper;
        set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 1, 1);
        EXPECT_EQ(ends_of(wrapper, 0), c.ends) << c.text;
        EXPECT_EQ(wrapper.get_dirty_count(), 0);
        // The mapping pairs line end k with line k.
        Zub::IAssociationListConstT<unsigned long long>& mapping = wrapper.get_mapping(0);
        ASSERT_EQ(mapping.nb_elem(), c.ends.size());
        for (unsigned long k = 0; k < c.ends.size(); ++k)
        {
            EXPECT_EQ(mapping[k].start[0], c.ends[k]);
            EXPECT_EQ(mapping[k].start[1], k);
        }
    }
}

TEST(TextWrapperTest, EditsSpliceAndRecomputeTheLineEnds)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::uint64_t start;
        std::uint64_t removed;
        std::string inserted;
        Ends expected;
    };
    const Case cases[] = {
        // No line changes: only the later ends move.
        {"insert inside a line", "a\nbb\nc", 3, 0, "xy", {2, 7, 8}},
        {"remove inside a line", "a\nbbb\nc", 3, 1, "", {2, 5, 6}},
        {"replace inside a line", "a\nbbb\nc", 3, 1, "xyz", {2, 8, 9}},
        // Inserted length 0 still recomputes the unit at the start.
        {"remove a line end", "ab\ncd", 2, 1, "", {4}},
        {"join CR and LF", "a\rX\nb", 2, 1, "", {3, 4}},
        {"remove the last line", "ab\ncd", 3, 2, "", {3}},
        {"remove everything", "ab\ncd", 0, 5, "", {0}},
        {"remove several lines", "a\nb\nc\nd\ne", 1, 6, "", {2, 3}},
        // Insertions that add, move or split line ends.
        {"insert a line end", "abcd", 2, 0, "\n", {3, 5}},
        {"LF after a CR", "ab\rcd", 3, 0, "\n", {4, 6}},
        {"CR before an LF", "ab\ncd", 2, 0, "\r", {4, 6}},
        {"insert at the end", "ab\n", 3, 0, "cd", {3, 5}},
        {"insert at the start", "ab\ncd", 0, 0, "x\n", {2, 5, 7}},
        {"insert into empty", "", 0, 0, "a\nb", {2, 3}},
        {"replace a line end", "abc\ndef", 3, 1, "x", {7}},
        {"replace across lines", "a\nb\nc\nd", 1, 4, "\n\n\n\n", {2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        EditorPtr editor = editor_with(c.text);
        TextWrapper wrapper;
        set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 1, 1);
        Forwarder forwarder(editor.pointer(), wrapper);
        editor->splice({c.start, c.removed}, utf8(c.inserted));
        const std::string now = bytes_of(editor->get_text(0, editor->get_length()));
        EXPECT_EQ(ends_of(wrapper, 0), c.expected) << c.name;
        EXPECT_EQ(ends_of(wrapper, 0), naive_line_ends(now)) << c.name;
        EXPECT_EQ(wrapper.get_dirty_count(), 0) << c.name;
    }
}

TEST(TextWrapperTest, SpliceDropsEndsInsideTheRemovedStretchAndKeepsThemIncreasing)
{
    // Without a breaker nothing is recomputed: the spliced ends are visible as they are.
    EditorPtr editor = editor_with("a\nb\nc\nd\ne");
    TextWrapper wrapper;
    wrapper.set_wrapping_count(1);
    wrapper.set_valid_count(1);
    wrapper.set_wrapped_text(ZubSmartPtr<ZubTextEnumerator>(editor.pointer()));
    EXPECT_EQ(ends_of(wrapper, 0), Ends({9}));
    // Give it the ends of the text, then splice without recomputation.
    wrapper.set_wrapping_algorithm(0, line_breaker(), {});
    EXPECT_EQ(ends_of(wrapper, 0), Ends({2, 4, 6, 8, 9}));
    wrapper.set_wrapping_algorithm(0, {}, {});

    struct Step
    {
        Zub::PositionArray::SReplacement<unsigned long long> r;
        Ends expected;
    };
    const Step steps[] = {
        // Ends 4 and 6 lie strictly inside [3, 8): dropped; 8 lands behind the 2 units.
        {{3, 5, 2}, {2, 5, 6}},
        // Nothing inserted: the end at the stretch's end collapses onto 2, no duplicate.
        {{2, 3, 0}, {2, 3}},
        // An insertion at an end's position leaves that end and moves the later ones.
        {{2, 0, 4}, {2, 7}},
        // An insertion at the text's end lengthens the last line.
        {{7, 0, 1}, {2, 8}},
    };
    for (const Step& s : steps)
    {
        wrapper.wrapping_evolved(0, s.r);
        EXPECT_EQ(ends_of(wrapper, 0), s.expected);
    }
    EXPECT_THROW(wrapper.wrapping_evolved(0, {5, 4, 0}), ZubError); // past the end (8)
    EXPECT_EQ(ends_of(wrapper, 0), Ends({2, 8}));
}

TEST(TextWrapperTest, ExclusionRangesKeepLineEndsOutOfPlaceholders)
{
    EditorPtr editor = editor_with("ab\ncd\nef\ngh");
    VectorRanges exclusions({{1, 4}, {6, 9}});
    TextWrapper wrapper;
    wrapper.set_exclusion_ranges(&exclusions);
    set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 2, 2, 2);
    // 3 and 7 lie strictly inside; 6 and 9 sit on a range's edge and stay.
    EXPECT_EQ(ends_of(wrapper, 0), Ends({6, 9, 11}));
    EXPECT_EQ(ends_of(wrapper, 1), naive_fixed_width({6, 9, 11}, 2, exclusions.ranges));
}

TEST(TextWrapperTest, FailingBreakerLeavesItsStretchDirty)
{
    EditorPtr editor = editor_with("ab\ncd");
    TextWrapper wrapper;
    set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 1, 1);
    try
    {
        wrapper.set_wrapping_algorithm(
            0, ZubSmartPtr<ZubTextBreaking::Algorithm>(new FailingAlgorithm(1099)), {});
        FAIL() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1099);
    }
    EXPECT_EQ(wrapper.get_dirty_count(), 1);
    Range stretch;
    ASSERT_TRUE(wrapper.find_dirty_stretch(0, Range(0, 5), stretch));
    EXPECT_EQ(stretch, Range(0, 5));
}

// ---- Lazy wrappings ------------------------------------------------------------------

TEST(TextWrapperTest, LazyWrappingIsMarkedDirtyAndCleanedOnRequest)
{
    const std::string text = "abcdefg\nhi\njklmnop\nqrstuvw\nxyz";
    EditorPtr editor = editor_with(text);
    TextWrapper wrapper;
    set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 2, 1);
    EXPECT_EQ(wrapper.get_dirty_count(), 1);
    wrapper.wrap_all_dirty(nullptr);
    EXPECT_EQ(wrapper.get_dirty_count(), 0);
    EXPECT_EQ(ends_of(wrapper, 1), naive_fixed_width(naive_line_ends(text), 3));

    Forwarder forwarder(editor.pointer(), wrapper);
    editor->insert(13, utf8("12"));
    const std::string now = bytes_of(editor->get_text(0, editor->get_length()));
    // Wrapping 0 followed at once; wrapping 1 holds a dirty stretch around the edit.
    EXPECT_EQ(ends_of(wrapper, 0), naive_line_ends(now));
    EXPECT_EQ(wrapper.get_dirty_count(), 1);
    Range stretch;
    ASSERT_TRUE(wrapper.find_dirty_stretch(1, Range(13, 15), stretch));
    EXPECT_LE(stretch.start, 13u);
    EXPECT_GE(stretch.end, 15u);
    EXPECT_FALSE(wrapper.find_dirty_stretch(1, Range(0, 8), stretch));
    // Lines outside the stretch only moved.
    const Ends before = ends_of(wrapper, 1);
    EXPECT_EQ(before.front(), 3u);
    EXPECT_EQ(before.back(), now.size());

    wrapper.wrap_dirty_in(Range(13, 14));
    EXPECT_EQ(wrapper.get_dirty_count(), 0);
    EXPECT_FALSE(wrapper.find_dirty_stretch(1, Range(0, now.size()), stretch));
    EXPECT_EQ(ends_of(wrapper, 1), naive_fixed_width(naive_line_ends(now), 3));
}

TEST(TextWrapperTest, WrapAllDirtyStopsWhenTheBreakerSaysSo)
{
    const std::string text = "abcdefg\nhi\njklmnop\nqrstuvw\nxyz";
    const Ends lines = naive_line_ends(text);
    const Ends all = naive_fixed_width(lines, 3);
    EditorPtr editor = editor_with(text);
    TextWrapper wrapper;
    set_up(wrapper, ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), 2, 1);
    ASSERT_EQ(wrapper.get_dirty_count(), 1);

    CountingBreaker stop_after_one(1);
    wrapper.wrap_all_dirty(&stop_after_one);
    EXPECT_EQ(stop_after_one.asked, 2);
    // The first parent line [0, 8) is cut; the rest stays dirty.
    EXPECT_EQ(wrapper.get_dirty_count(), 1);
    Range stretch;
    EXPECT_FALSE(wrapper.find_dirty_stretch(1, Range(0, 8), stretch));
    ASSERT_TRUE(wrapper.find_dirty_stretch(1, Range(0, text.size()), stretch));
    EXPECT_EQ(stretch, Range(8, text.size()));
    const Ends part = ends_of(wrapper, 1);
    EXPECT_EQ(Ends(part.begin(), part.begin() + 3), Ends({3, 6, 8}));

    CountingBreaker never(0);
    wrapper.wrap_all_dirty(&never);
    EXPECT_EQ(wrapper.get_dirty_count(), 1);

    wrapper.wrap_all_dirty(nullptr);
    EXPECT_EQ(wrapper.get_dirty_count(), 0);
    EXPECT_EQ(ends_of(wrapper, 1), all);
}

// ---- Property run over folds and wrapping ----------------------------------------------

// A placeholder of exactly the requested length, with line ends inside to tempt the
// breakers: "<" then "\n" and "x" alternating.
class LengthPlaceholders : public Zub::Text::IFoldPlaceholderProvider
{
public:
    ZubDescStr fpp_get_placeholder(unsigned, const SFold& fold, std::uint16_t,
                                   EEncoding encoding) override
    {
        return utf8(text_of(fold.placeholder_length)).converted(encoding, true);
    }
    static std::string text_of(unsigned long long length)
    {
        std::string s;
        for (unsigned long long i = 0; i < length; ++i)
            s += i == 0 ? '<' : (i % 2 ? '\n' : 'x');
        return s;
    }
};

TEST(TextWrapperTest, PropertyFoldsEditsAndWrappingAgreeWithBruteForce)
{
    std::mt19937 rng(20240518);
    const char alphabet[] = "ab\n\r";
    auto random_text = [&](std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += alphabet[rng() % 4];
        return s;
    };
    for (int round = 0; round < 60; ++round)
    {
        std::string model = random_text(rng() % 80);
        EditorPtr editor = editor_with(model);
        LengthPlaceholders provider;
        Zub::Text::FoldedPositions folds;
        folds.set_placeholder_provider(&provider);
        folds.set_text_editor(editor.pointer());
        folds.set_full_length(editor->get_length());
        ZubSmartPtr<ZubTextEnumerator> folded(new Zub::Text::FoldedTextEnumerator(
            ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), &folds, 1));
        TextWrapper wrapper;
        wrapper.set_exclusion_ranges(&folds.get_placeholder_ranges());
        const std::uint32_t valid = round % 3; // 0, 1 or 2 wrappings recomputed at once
        set_up(wrapper, folded, 2, valid, 1 + round % 4);
        folds.set_change_listener(&wrapper, 0);

        for (int step = 0; step < 40; ++step)
        {
            const unsigned op = rng() % 10;
            const std::size_t len = model.size();
            if (op < 5)
            {
                const std::size_t s = len ? rng() % (len + 1) : 0;
                const std::size_t n = std::min<std::size_t>(rng() % 4, len - s);
                const std::string ins = random_text(rng() % 4);
                editor->splice({s, n}, utf8(ins));
                model.replace(s, n, ins);
            }
            else if (op < 7 && len > 0)
            {
                const std::size_t s = rng() % len;
                const std::size_t e = std::min<std::size_t>(len, s + rng() % 8);
                folds.add_fold(Range(s, e), rng() % 5, 0);
            }
            else if (op < 8 && folds.nb_folds() > 0)
                folds.expand_at(folds.get_fold(rng() % folds.nb_folds()).range(0).start);
            else if (op < 9)
                folds.set_placeholder_lengths(rng() % 5);
            else if (step % 13 == 0)
                folds.expand_all();

            // The folded text: the plain string with each fold's stretch replaced by
            // its placeholder.
            std::string expected_folded;
            std::vector<Range> placeholders;
            unsigned long long at = 0;
            for (unsigned long f = 0; f < folds.nb_folds(); ++f)
            {
                const Zub::Differentiation::Seq::SChange c = folds.get_fold(f);
                const Range full = c.range(0);
                ASSERT_LE(at, full.start);
                ASSERT_LE(full.end, model.size());
                expected_folded += model.substr(at, full.start - at);
                const unsigned long long ph_start = expected_folded.size();
                expected_folded += LengthPlaceholders::text_of(c.range(1).length());
                placeholders.push_back(Range(ph_start, expected_folded.size()));
                EXPECT_EQ(c.range(1), placeholders.back());
                at = full.end;
            }
            expected_folded += model.substr(at);
            ASSERT_EQ(folded->get_length(), expected_folded.size());
            ASSERT_EQ(bytes_of(folded->get_text(0, folded->get_length())), expected_folded)
                << "round " << round << " step " << step;

            // Lazy wrappings gather dirty stretches over several steps.
            if (rng() % 3 != 0 && step != 39)
                continue;
            if (rng() % 2 == 0)
            {
                const unsigned long long p = rng() % (expected_folded.size() + 1);
                wrapper.wrap_dirty_in(Range(p, p + rng() % 6));
            }
            wrapper.wrap_all_dirty(nullptr);
            ASSERT_EQ(wrapper.get_dirty_count(), 0) << "round " << round << " step " << step;
            const Ends lines = naive_line_ends(expected_folded, placeholders);
            ASSERT_EQ(ends_of(wrapper, 0), lines)
                << "round " << round << " step " << step << " text "
                << ::testing::PrintToString(expected_folded);
            const Ends cuts = naive_fixed_width(lines, 1 + round % 4, placeholders);
            ASSERT_EQ(ends_of(wrapper, 1), cuts) << "round " << round << " step " << step;
            for (unsigned long long e : ends_of(wrapper, 1))
                ASSERT_FALSE(strictly_inside(placeholders, e));

            // A fresh wrapper over the same folded text agrees.
            if (step % 4 == 3)
            {
                TextWrapper fresh;
                fresh.set_exclusion_ranges(&folds.get_placeholder_ranges());
                set_up(fresh, folded, 2, 2, 1 + round % 4);
                EXPECT_EQ(ends_of(fresh, 0), lines);
                EXPECT_EQ(ends_of(fresh, 1), cuts);
            }
        }
        folds.set_change_listener(nullptr, 0);
    }
}

} // namespace
