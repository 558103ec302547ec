// The ordered streams of annotation limits: the stable mixer, the presented-items stream and
// the array stream.
#include "Zub/zublib/layout/AnnotationLimitStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Zub::Text;

// A stream over (at in rows, tag) pairs that counts its deletions; the tag goes to `object`.
class ListSource final : public AnnotationLimitSource
{
public:
    // The counter is optional and is written from the destructor, so it must outlive the source.
    ListSource(std::vector<std::pair<int64_t, uint64_t>> items, int* deletions = nullptr)
        : m_items(std::move(items)), m_deletions(deletions)
    {
    }
    ~ListSource() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    bool get_next_event(SAnnotationLimit& out) override
    {
        // A source may not be asked again once it has answered false. Every mixer test built on
        // this class checks that rule, since a second question fails here.
        EXPECT_FALSE(m_exhausted) << "asked again after answering false";
        // The end is noted only when false is really answered. Having handed out the last item is
        // not enough, because the caller has yet to learn that nothing follows.
        if (m_next == m_items.size())
        {
            m_exhausted = true;
            return false;
        }
        // Resetting the whole limit first keeps values of an earlier event from leaking into this
        // one.
        out = SAnnotationLimit();
        out.at = SVisualPosition::rows(m_items[m_next].first);
        out.object = m_items[m_next].second;
        ++m_next;
        return true;
    }

private:
    std::vector<std::pair<int64_t, uint64_t>> m_items;
    size_t m_next = 0;
    bool m_exhausted = false;
    int* m_deletions;
};

// "row:tag" of every limit the mixer yields, until it answers false.
std::string drain(AnnotationLimitSource& source)
{
    std::string out;
    SAnnotationLimit limit;
    // The limit is reused between calls, so the text is right only if the source fills at and
    // object each time.
    while (source.get_next_event(limit))
        out += std::to_string(limit.at.integral()) + ":" + std::to_string(limit.object) + " ";
    // Asks once more after the end: the answer must stay false and the output must keep its value.
    // A ListSource passed here directly would fail its own check, so this is meant for the mixer.
    SAnnotationLimit untouched;
    untouched.object = 12345;
    EXPECT_FALSE(source.get_next_event(untouched));
    EXPECT_EQ(12345u, untouched.object);
    return out;
}

// Builds one source for each list, in the order given, since that order decides ties.
std::string mix(std::vector<std::vector<std::pair<int64_t, uint64_t>>> lists)
{
    std::vector<AnnotationLimitSource*> sources;
    for (auto& list : lists)
        sources.push_back(new ListSource(std::move(list)));
    // The true hands the sources over to the mixer, which deletes them, so nothing is freed here.
    // The vector holds only the pointers.
    AnnotationLimitMixer mixer(ZubConstIArrayDesc<AnnotationLimitSource*>(sources.data(), uint32_t(sources.size())), true);
    return drain(mixer);
}

// The earliest pending limit comes next. On a tie the source that yielded last goes first, and
// otherwise the one given first. In the interleaved case three limits wait at 4 after 2:3 was
// taken. Its source keeps the lead and gives 4:4, then the remaining tie follows the given order,
// 4:2 before 4:6.
TEST(AnnotationLimitMixer, OrderOfCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::pair<int64_t, uint64_t>>> lists;
        const char* expected;
    } cases[] = {
        {"no sources", {}, ""},
        {"only empty sources", {{}, {}, {}}, ""},
        {"one source", {{{1, 1}, {2, 2}}}, "1:1 2:2 "},
        // At equal `at` every limit of the source given first comes first.
        {"equal positions", {{{10, 1}, {10, 2}}, {{10, 3}, {10, 4}}}, "10:1 10:2 10:3 10:4 "},
        // The source given second has just yielded at 10 while the first waits at 12: it keeps
        // the lead while its next limit is not later than the other pending one, also at 12.
        {"lead kept", {{{12, 1}}, {{10, 2}, {10, 3}, {12, 4}, {13, 5}}}, "10:2 10:3 12:4 12:1 13:5 "},
        {"lead lost to an equal key given first", {{{10, 1}, {11, 2}}, {{10, 3}, {10, 4}}}, "10:1 10:3 10:4 11:2 "},
        // The next limit jumps from 5 to 20 while another waits at 12.
        {"jump past a waiting source", {{{5, 1}, {20, 2}}, {{12, 3}, {30, 4}}}, "5:1 12:3 20:2 30:4 "},
        {"three sources interleaved", {{{1, 1}, {4, 2}}, {}, {{2, 3}, {4, 4}}, {{0, 5}, {4, 6}, {9, 7}}},
         "0:5 1:1 2:3 4:4 4:2 4:6 9:7 "},
        {"negative positions", {{{-5, 1}, {0, 2}}, {{-6, 3}, {-1, 4}}}, "-6:3 -5:1 -1:4 0:2 "},
    };
    // The cases are not const, so that each set of lists can be moved into its sources.
    for (Case& c : cases)
        EXPECT_EQ(c.expected, mix(std::move(c.lists))) << c.name;
}

TEST(AnnotationLimitMixer, OwnershipOfTheSources)
{
    int deletions = 0;
    {
        // Sources one and three are empty, two holds one limit and four holds two. The shared
        // counter therefore tells apart deletion at construction, 2, from deletion with the mixer,
        // 4.
        std::vector<AnnotationLimitSource*> sources{new ListSource({}, &deletions),
                                                    new ListSource({{1, 1}}, &deletions),
                                                    new ListSource({}, &deletions),
                                                    new ListSource({{2, 2}, {3, 3}}, &deletions)};
        AnnotationLimitMixer mixer(ZubConstIArrayDesc<AnnotationLimitSource*>(sources.data(), 4), true);
        // The empty sources are gone as soon as the mixer is built.
        EXPECT_EQ(2, deletions);
        SAnnotationLimit limit;
        ASSERT_TRUE(mixer.get_next_event(limit));
        // The second limit, at row 2, comes from the last source, so by now the mixer has had to
        // find the second source at its end.
        ASSERT_TRUE(mixer.get_next_event(limit));
        // The first kept source is exhausted now, yet still recorded.
        EXPECT_EQ(2, deletions);
    }
    EXPECT_EQ(4, deletions);

    deletions = 0;
    {
        std::vector<AnnotationLimitSource*> sources{new ListSource({}, &deletions), new ListSource({}, &deletions)};
        AnnotationLimitMixer mixer(ZubConstIArrayDesc<AnnotationLimitSource*>(sources.data(), 2), true);
        EXPECT_EQ(2, deletions);
        SAnnotationLimit limit;
        EXPECT_FALSE(mixer.get_next_event(limit));
    }
    // The count stays at 2 after the mixer is gone: sources deleted during construction are not
    // deleted a second time.
    EXPECT_EQ(2, deletions);

    deletions = 0;
    // These two live on the stack, so a mixer built with false must not delete them, not even the
    // empty one it drops.
    ListSource empty({}, &deletions);
    ListSource full({{1, 1}}, &deletions);
    std::vector<AnnotationLimitSource*> sources{&empty, &full};
    {
        AnnotationLimitMixer mixer(ZubConstIArrayDesc<AnnotationLimitSource*>(sources.data(), 2), false);
        EXPECT_EQ("1:1 ", drain(mixer));
    }
    EXPECT_EQ(0, deletions);
}

// Runs are laid end to end from the starting row. The first covers 10 to 13 and the second 13 to
// 15, and each gives a start and then an end limit. The end of one run comes before the start of
// the next at the same row.
TEST(PresentedItemsStream, RunsBecomeStartAndEndLimits)
{
    const SPresentedItems items[] = {{100, SVisualPosition::rows(3), 0}, {~uint64_t(0), SVisualPosition::rows(2), 7}};
    const ZubConstIArrayDesc<SPresentedItems> view(items, 2);
    PresentedItemsOrderedSource source(view, SVisualPosition::rows(10));
    struct Expected
    {
        int64_t at;
        bool is_start;
        uint64_t object;
        uint64_t index;
    } expected[] = {{10, true, 100, 0}, {13, false, 100, 0}, {13, true, ~uint64_t(0), 7}, {15, false, ~uint64_t(0), 7}};
    bool inside_fold = false;
    for (const Expected& e : expected)
    {
        // The stream leaves the output's inside-fold flag as it finds it.
        inside_fold = !inside_fold;
        SAnnotationLimit out;
        out.inside_fold = inside_fold;
        // A value the stream has to overwrite: the limit must come back with the position set to
        // all ones.
        out.position = 5;
        ASSERT_TRUE(source.get_next_event(out)) << e.at;
        EXPECT_EQ(SVisualPosition::rows(e.at), out.at);
        EXPECT_EQ(e.is_start, out.is_start) << e.at;
        EXPECT_EQ(!e.is_start, out.is_end) << e.at;
        EXPECT_EQ(-1, out.kind);
        EXPECT_EQ(~uint64_t(0), out.position);
        // The run's text start travels in object and its folded length in index, the pairing that
        // to_presented_items reads back.
        EXPECT_EQ(e.object, out.object);
        EXPECT_EQ(e.index, out.index);
        EXPECT_EQ(inside_fold, out.inside_fold);
    }
    SAnnotationLimit out;
    EXPECT_FALSE(source.get_next_event(out));

    const ZubConstIArrayDesc<SPresentedItems> none(items, 0);
    PresentedItemsOrderedSource empty(none, SVisualPosition::rows(10));
    EXPECT_FALSE(empty.get_next_event(out));
}

// Every field of the first limit differs from its default, so one forgotten in the copy would
// show.
TEST(AnnotationLimitArrayStream, CopiesEveryFieldAndStopsAtTheEnd)
{
    SAnnotationLimit limits[2];
    limits[0].object = 1;
    limits[0].kind = 36;
    limits[0].index = 2;
    limits[0].is_start = true;
    limits[0].is_end = true;
    limits[0].inside_fold = true;
    limits[0].position = 3;
    limits[0].at = SVisualPosition::rows(4, 5);
    limits[1].object = 9;
    const ZubConstIArrayDesc<SAnnotationLimit> view(limits, 2);
    // The range is two view and index pairs, the second one past the last limit, as with
    // iterators.
    AnnotationLimitArraySource source({&view, 0}, {&view, 2});
    SAnnotationLimit out;
    ASSERT_TRUE(source.get_next_event(out));
    EXPECT_EQ(1u, out.object);
    EXPECT_EQ(36, out.kind);
    EXPECT_EQ(2u, out.index);
    EXPECT_TRUE(out.is_start);
    EXPECT_TRUE(out.is_end);
    EXPECT_TRUE(out.inside_fold);
    EXPECT_EQ(3u, out.position);
    EXPECT_EQ(SVisualPosition::rows(4, 5), out.at);
    ASSERT_TRUE(source.get_next_event(out));
    EXPECT_EQ(9u, out.object);
    EXPECT_FALSE(out.is_start);
    EXPECT_FALSE(source.get_next_event(out));
    // At the end the output still holds the last limit.
    EXPECT_EQ(9u, out.object);

    // Equal bounds in the middle of the array give an empty range, although a limit does exist at
    // index 1.
    AnnotationLimitArraySource empty({&view, 1}, {&view, 1});
    out.object = 77;
    EXPECT_FALSE(empty.get_next_event(out));
    EXPECT_EQ(77u, out.object);
}
} // namespace
