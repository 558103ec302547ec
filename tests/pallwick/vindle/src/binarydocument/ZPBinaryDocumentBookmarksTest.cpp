// Bookmarks of a binary content document: the store's answers and events, toggling through
// the handler interface, bookmarks kept across reloads and moved by edits through the facade,
// and the annotation source built over them.
#include "Zub/zublib/layout/AnnotationLimitStreams.h"
#include "pallwick/vindle/src/binarydocument/BookmarksSource.h"
#include "tests/pallwick/vindle/src/binarydocument/BinaryDocumentFixture.h"

#include <gmock/gmock.h>
#include <memory>

using namespace vindle_test;

namespace
{
// The handler of one side made of one content document, as the side's composite document
// forwards it.
class OneDocumentSide : public IZPBookmarkHandler
{
public:
    // Holds a plain reference, so the document has to outlive the side. toggle_bookmark is not
    // overridden: the tests run the interface's own version, which reaches the document only
    // through the five calls forwarded here.
    explicit OneDocumentSide(ZPBinaryDocument& document) : m_document(document) {}
    std::uint64_t goto_next_bookmark(std::int32_t direction, std::uint64_t position) override
    {
        return m_document.goto_next_bookmark(direction, position);
    }
    void clear_all_bookmarks() override { m_document.clear_all_bookmarks(); }
    void add_bookmark(std::uint64_t position) override { m_document.add_bookmark(position); }
    void delete_bookmark(std::uint64_t position) override { m_document.delete_bookmark(position); }
    void get_bookmarks_list(const Range& range, ICollectionPush<unsigned long long>& out) override
    {
        m_document.get_bookmarks_list(range, out);
    }

private:
    ZPBinaryDocument& m_document;
};

// The default range runs from 0 to the largest 64-bit value, so a call without bounds lists the
// whole store. Both bounds are inclusive, unlike the end in the 2106 events.
std::vector<std::uint64_t> bookmarks(const ZPBinaryDocument& document, std::uint64_t start = 0,
                                     std::uint64_t end = ~std::uint64_t(0))
{
    CombStorage<unsigned long long> found;
    CollectionPushAdaptor<unsigned long long, CombStorage<unsigned long long>> push(&found);
    document.get_bookmarks_list({start, end}, push);
    std::vector<std::uint64_t> out;
    for (std::uint32_t i = 0; i < found.nb_elem(); ++i)
        out.push_back(found[i]);
    return out;
}

// A mapping context stand-in: records the positions asked and answers row p + 100.
class OffsetMapper : public BookmarksSource::IPositionMapper
{
public:
    // The vector belongs to the test because the source takes over the mapper, and the test could
    // not ask the mapper afterwards.
    explicit OffsetMapper(std::vector<std::uint64_t>& asked) : m_asked(asked) {}
    Zub::Text::SVisualPosition get_visual_coordinate(std::uint64_t position) override
    {
        m_asked.push_back(position);
        return Zub::Text::SVisualPosition::rows(std::int64_t(position) + 100);
    }

private:
    std::vector<std::uint64_t>& m_asked;
};

using Limit = Zub::Text::SAnnotationLimit;
} // namespace

// The store's answers, one table over an empty store and over bookmarks at 10 and 20.
TEST_F(BinaryDocuments, BookmarkStore)
{
    auto document = open(file("b", std::string(64, 'b')));
    // Declared after the document and so destroyed before it, which means the recorder is gone
    // when the document goes.
    BinaryEventsRecorder recorder;
    recorder.watch(*document);
    OneDocumentSide side(*document);
    const std::uint64_t none = ZPBinaryDocument::no_bookmark;
    EXPECT_EQ(none, document->goto_next_bookmark(1, 0));
    EXPECT_EQ(none, document->goto_next_bookmark(-1, 50));
    EXPECT_TRUE(bookmarks(*document).empty());
    // Toggling a range without bookmarks adds one at its start, here 5. The same call again finds
    // that one and deletes it; adding and deleting send the same event, the position and the one
    // after it.
    side.toggle_bookmark({5, 9});
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2106:5,6"));
    EXPECT_THAT(bookmarks(*document), testing::ElementsAre(5u));
    side.toggle_bookmark({5, 9});
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2106:5,6"));

    document->add_bookmark(20);
    document->add_bookmark(10);
    document->add_bookmark(10);
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2106:20,21", "2106:10,11"))
        << "a second bookmark at 10 is no event";
    // Forward search includes the starting position, backward search does not: from 10, direction
    // 1 answers 10 but -1 answers none. A caller stepping forward therefore has to start one past
    // the current bookmark, as 11 does to reach 20.
    struct SGoto
    {
        std::int32_t direction;
        std::uint64_t position, expected;
    } gotos[] = {{1, 10, 10},    {1, 11, 20},  {1, 21, none}, {-1, 20, 10},
                 {-1, 10, none}, {-1, 25, 20}, {-1, 15, 10},  {1, 0, 10}};
    for (const SGoto& g : gotos)
        EXPECT_EQ(g.expected, document->goto_next_bookmark(g.direction, g.position))
            << g.direction << " from " << g.position;
    EXPECT_THAT(bookmarks(*document, 10, 20), testing::ElementsAre(10u, 20u));
    EXPECT_TRUE(bookmarks(*document, 11, 19).empty());
    EXPECT_THAT(bookmarks(*document, 0, 10), testing::ElementsAre(10u));
    // Deleting where there is no bookmark leaves the store alone and sends nothing.
    document->delete_bookmark(11);
    EXPECT_TRUE(recorder.take().empty());

    // With 10 and 20 both in the range, one toggle deletes 10 alone. The second finds 20 and
    // deletes it, so emptying a range takes one toggle per bookmark.
    side.toggle_bookmark({5, 25});
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2106:10,11")) << "only the first";
    side.toggle_bookmark({5, 25});
    EXPECT_THAT(recorder.take(), testing::ElementsAre("2106:20,21"));
    EXPECT_TRUE(bookmarks(*document).empty());

    for (std::uint64_t p : {3u, 30u, 7u})
        document->add_bookmark(p);
    // Drops the three events of the additions, so that the next take shows only what clearing
    // sends, which is nothing.
    recorder.take();
    document->clear_all_bookmarks();
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_TRUE(bookmarks(*document).empty());
    EXPECT_EQ(none, document->goto_next_bookmark(-1, 100));
}

// Many bookmarks spread over several registry segments keep their order and answers.
TEST_F(BinaryDocuments, ManyBookmarksAcrossSegments)
{
    auto document = open(std::string());
    // 7919 and 5000 share no factor, so the remainders visit each number below 5000 once, out of
    // order: p = 1 gives 2919 and the position 5838, p = 2 gives 838 and 1676. Doubled, they fill
    // the even positions from 0 to 9998 and leave the odd ones as gaps to search from.
    for (std::uint64_t p = 0; p < 5000; ++p)
        document->add_bookmark((p * 7919) % 5000 * 2);
    const auto all = bookmarks(*document);
    ASSERT_EQ(5000u, all.size());
    for (std::uint64_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(2 * i, all[i]);
    EXPECT_EQ(4000u, document->goto_next_bookmark(1, 3999));
    EXPECT_EQ(3998u, document->goto_next_bookmark(-1, 3999));
    EXPECT_EQ(9998u, document->goto_next_bookmark(-1, ~std::uint64_t(0)));
    // Removes 0, 4, 8 and so on up to 9996, every second bookmark. What stays is 2, 6, 10 and so
    // on, hence 2500 left and 2 as the first.
    for (std::uint64_t p = 0; p < 10000; p += 4)
        document->delete_bookmark(p);
    EXPECT_EQ(2500u, bookmarks(*document).size());
    EXPECT_EQ(2u, document->goto_next_bookmark(1, 0));
}

// Reloads keep the bookmarks; edits through the facade move them, those inside a removed
// range contracting onto its start as one.
TEST_F(BinaryDocuments, BookmarksSurviveReloadsAndFollowEdits)
{
    // The qualifier is needed: the new variable already hides the fixture's function of that name
    // inside its own initialiser.
    const std::string file = this->file("m", std::string(40, 'm'));
    // The edit range is a start and a length. A bookmark past the removed bytes shifts by inserted
    // minus removed: in the last case 6 becomes 6 - 3 + 5 = 8, while 2, 3 and 4 fall onto 2. A
    // pure insertion also pushes a bookmark standing exactly at its position, so 10 becomes 14.
    struct SCase
    {
        const char* what;
        std::vector<std::uint64_t> before;
        Zub::TextEditor::Range range;
        std::uint64_t inserted;
        std::vector<std::uint64_t> after;
    } cases[] = {
        {"insert 4 at 10", {5, 10, 20}, {10, 0}, 4, {5, 14, 24}},
        {"delete 10 to 19", {9, 15, 25}, {10, 10}, 0, {9, 10, 15}},
        {"delete over two", {12, 15, 30}, {10, 10}, 0, {10, 20}},
        {"delete onto one", {10, 12, 19, 20}, {10, 10}, 0, {10}},
        {"replace 3 by 5", {2, 3, 4, 6}, {2, 3}, 5, {2, 8}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case has its own document, so neither bookmarks nor edits carry over to the next.
        auto document = open(file);
        auto facade = document->get_editor(&ui);
        for (std::uint64_t p : c.before)
            document->add_bookmark(p);
        document->reload(&ui);
        document->refresh(false, &ui);
        ASSERT_EQ(c.before, bookmarks(*document)) << "reloads keep them";
        facade->splice(c.range, ZubDescStr(std::string(c.inserted, 'i').c_str(), c.inserted,
                                           ZubEnc::raw_bytes));
        EXPECT_EQ(c.after, bookmarks(*document));
        // The merged ones are gone from the store, not only hidden.
        for (std::uint64_t p : c.after)
            document->delete_bookmark(p);
        // In the case "delete onto one", 10, 12, 19 and 20 all end at 10, and a single delete
        // there must empty the store.
        EXPECT_TRUE(bookmarks(*document).empty());
    }
}

// The annotation source: one point limit per bookmark of the range, in order, without or with
// a mapping; the mixer that owns it deletes it.
TEST_F(BinaryDocuments, BookmarksSourceLimits)
{
    auto document = open(std::string());
    for (std::uint64_t p : {1u, 3u, 7u, 12u})
        document->add_bookmark(p);
    OneDocumentSide side(*document);

    // The range leaves out 1 and 12. Without a mapper the visual position is the bookmark's own,
    // counted in steps of 65536: 3 gives 196608.
    auto source = BookmarksSource::make(side, {2, 10}, nullptr);
    for (std::uint64_t p : {3u, 7u})
    {
        Limit limit;
        // An arbitrary mark, to show that the source does not write this field.
        limit.index = 77;
        ASSERT_TRUE(source->get_next_event(limit));
        EXPECT_EQ(p, limit.position);
        EXPECT_EQ(std::int64_t(p) * 65536, limit.at.value);
        EXPECT_EQ(36, limit.kind);
        // Start and end sit on the same limit, so the following call already gives the next
        // bookmark and no closing limit.
        EXPECT_TRUE(limit.is_start);
        EXPECT_TRUE(limit.is_end);
        EXPECT_EQ(p, limit.object);
        EXPECT_EQ(77u, limit.index) << "left as the reader had it";
    }
    Limit last;
    EXPECT_FALSE(source->get_next_event(last));

    // Must outlive the mixer, whose first source holds the mapper that refers to it.
    std::vector<std::uint64_t> asked;
    // The released pointers have no owner until the mixer takes them. The second source covers a
    // range without bookmarks and must not end the mix early.
    std::vector<Zub::OrderedSource<Limit>*> sources{
        BookmarksSource::make(side, {0, 100}, std::make_unique<OffsetMapper>(asked)).release(),
        BookmarksSource::make(side, {50, 60}, nullptr).release()};
    Zub::Text::AnnotationLimitMixer mixer(
        ZubConstIArrayDesc<Zub::OrderedSource<Limit>*>(sources.data(), 2), true);
    std::vector<std::int64_t> rows;
    for (Limit limit; mixer.get_next_event(limit);)
        rows.push_back(limit.at.integral());
    EXPECT_THAT(rows, testing::ElementsAre(101, 103, 107, 112));
    // Each position is mapped once and in order, also when read through the mixer.
    EXPECT_THAT(asked, testing::ElementsAre(1u, 3u, 7u, 12u));
}
