// ZubPosTree: worked examples as tables, the split hook,
// and seeded differential runs against a vector of segment lengths with prefix
// sums, with the invariant checker after every operation.
#include "Zub/zublib/core/ZubPosTree.h"

#include "tests/Zub/zublib/core/ZubTreeCheck.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

namespace
{

// Payload: which original segment a part comes from, and where in it the part
// starts, so that every split shows in the values.
struct Piece
{
    // The default differs from the ids that make() hands out, which count up from 0.
    int id = -1;
    long long base = 0;
    bool operator==(const Piece&) const = default;
};

using Pos = long long;
using PosTree = ZubPosTree<Pos, Piece>;
using It = PosTree::iterator;

// One record for each call of the split hook. It keeps raw node pointers, because the tests check
// which node survives a split and not just its values.
struct SplitCall
{
    long long offset;
    long long length;
    PosTree::Node* node;
    PosTree::Node* first;
    PosTree::Node* second;
};
struct SplitLog
{
    std::vector<SplitCall> calls;
};

// The new part takes the payload of the part of the original it now holds.
void split_piece(long long offset, long long length, It node, It first, It second, void* user)
{
    // The user pointer is the log that was given to the tree's constructor.
    static_cast<SplitLog*>(user)->calls.push_back(
        {offset, length, node.node(), first.node(), second.node()});
    // Copied before anything is written, because the node being split is itself one of the two
    // parts.
    const Piece original = node->second;
    if (first.node() != node.node())
    {
        // The original node is now the second part. The new first part takes the whole payload,
        // and the second keeps its id and only moves its base: splitting {0, 0} at 4 gives {0, 0}
        // and {0, 4}.
        first->second = original;
        second->second.base = original.base + offset;
    }
    else
    {
        // The original node stays as the first part and needs no change, so only the new second
        // part is filled in.
        second->second = Piece{original.id, original.base + offset};
    }
}

// Lists the lengths in position order; starts are implied, so {3, 4, 7} means segments at 0, 3 and
// 7.
std::vector<long long> lengths(const PosTree& tree)
{
    std::vector<long long> out;
    for (It it = tree.Begin(); it != tree.End(); ++it)
        out.push_back(PosTree::length_of(it));
    return out;
}

// A tree with one segment per length, ids 0, 1, ...
PosTree make(SplitLog& log, std::initializer_list<long long> segment_lengths)
{
    // The null is the comparator slot. The tree holds the log's address for its split hook, so the
    // log must outlive the tree.
    PosTree tree(&split_piece, nullptr, &log);
    long long pos = 0;
    int id = 0;
    for (long long length : segment_lengths)
    {
        // pos equals the total so far, so each insert appends and never splits. The log is
        // therefore still empty when a test receives the tree.
        tree.insert(pos, length, Piece{id++, 0});
        pos += length;
    }
    return tree;
}

TEST(ZubPosTree, FindOnSegmentsOf10And5)
{
    SplitLog log;
    PosTree tree = make(log, {10, 5});
    ASSERT_EQ(zub_tree_check::check_pos(tree), "");
    struct Row
    {
        long long pos;
        bool clamp;
        int id; // -1: the end
        long long start;
        int throws_kind; // -1: no exception
    };
    // The segments cover 0 to 9 and 10 to 14, so 10 already belongs to the second. The total, 15,
    // is a valid position that yields the end; beyond it, or below 0, find throws kind 1 unless
    // clamp pulls the position back to 15 or 0.
    const Row rows[] = {
        {0, false, 0, 0, -1},   {9, false, 0, 0, -1},    {10, false, 1, 10, -1},
        {14, false, 1, 10, -1}, {15, false, -1, 15, -1}, {16, false, -1, 0, 1},
        {16, true, -1, 15, -1}, {-1, false, -1, 0, 1},   {-1, true, 0, 0, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "pos " << row.pos << " clamp " << row.clamp);
        // No segment can start at -99, so a start that find leaves unwritten shows up.
        long long start = -99;
        if (row.throws_kind >= 0)
        {
            try
            {
                tree.find(row.pos, &start, row.clamp);
                ADD_FAILURE() << "no exception";
            }
            catch (const ZubPosTreeException<long long>& e)
            {
                EXPECT_EQ(e.kind, row.throws_kind);
                EXPECT_EQ(e.value, row.pos);
            }
            continue;
        }
        It it = tree.find(row.pos, &start, row.clamp);
        EXPECT_EQ(start, row.start);
        if (row.id < 0)
        {
            EXPECT_EQ(it, PosTree::End());
        }
        else
        {
            ASSERT_NE(it, PosTree::End());
            EXPECT_EQ(it->second.id, row.id);
        }
    }
}

TEST(ZubPosTree, CheckBoundsClampsOrThrows)
{
    SplitLog log;
    PosTree tree = make(log, {10, 5});
    struct Row
    {
        long long pos;
        bool clamp;
        long long out; // when no exception
        bool throws;
    };
    // Positions from 0 up to and including the total 15 pass unchanged. Clamping turns 16 into 15
    // and -3 into 0; without it both throw.
    const Row rows[] = {{0, false, 0, false},  {15, false, 15, false}, {7, true, 7, false},
                        {16, true, 15, false}, {-3, true, 0, false},   {16, false, 0, true},
                        {-3, false, 0, true}};
    for (const Row& row : rows)
    {
        long long out = -99;
        if (row.throws)
        {
            EXPECT_THROW(tree.check_bounds(row.pos, out, row.clamp), ZubPosTreeException<long long>)
                << row.pos;
        }
        else
        {
            tree.check_bounds(row.pos, out, row.clamp);
            EXPECT_EQ(out, row.out) << row.pos;
        }
    }
}

TEST(ZubPosTree, InsertingInsideASegmentSplitsItOnce)
{
    SplitLog log;
    PosTree tree = make(log, {10});
    // Taken before the insert, to show later that the existing node lives on as the first part.
    It original = tree.Begin();
    // The segment of 10 is cut at 3 and the new 4 goes between the parts, leaving 3, 4 and 7.
    It inserted = tree.insert(3, 4, Piece{7, 0});
    ASSERT_EQ(zub_tree_check::check_pos(tree), "");
    EXPECT_EQ(lengths(tree), (std::vector<long long>{3, 4, 7}));
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].offset, 3);
    // The hook is told the length before the cut, 10, not that of either part.
    EXPECT_EQ(log.calls[0].length, 10);
    EXPECT_EQ(log.calls[0].node, original.node());
    EXPECT_EQ(log.calls[0].first, original.node());
    EXPECT_EQ(PosTree::start_of(inserted), 3);
    EXPECT_EQ(inserted->second.id, 7);
    It second = inserted;
    ++second;
    EXPECT_EQ(log.calls[0].second, second.node());
    // The remainder keeps id 0 and begins 3 into the original segment.
    EXPECT_EQ(second->second, (Piece{0, 3}));
    EXPECT_EQ(tree.total(), 14);
}

TEST(ZubPosTree, InsertingAtBoundariesSplitsNothing)
{
    struct Row
    {
        long long pos;
        std::vector<long long> expected;
    };
    // 0, 10 and 15 are the existing boundaries. The new segment goes in front of the one starting
    // there, or last when the position is the total.
    const Row rows[] = {{0, {2, 10, 5}}, {10, {10, 2, 5}}, {15, {10, 5, 2}}};
    for (const Row& row : rows)
    {
        SplitLog log;
        PosTree tree = make(log, {10, 5});
        It it = tree.insert(row.pos, 2, Piece{9, 0});
        ASSERT_EQ(zub_tree_check::check_pos(tree), "");
        EXPECT_EQ(lengths(tree), row.expected) << "pos " << row.pos;
        EXPECT_EQ(PosTree::start_of(it), row.pos);
        EXPECT_TRUE(log.calls.empty());
    }
}

TEST(ZubPosTree, NonPositiveLengthsThrowKind0)
{
    SplitLog log;
    PosTree tree = make(log, {10});
    for (long long length : {0LL, -4LL})
    {
        try
        {
            tree.insert(2, length, Piece{});
            ADD_FAILURE() << "insert of " << length;
        }
        catch (const ZubPosTreeException<long long>& e)
        {
            // Kind 0 marks a bad length here, and the exception carries that length, not the
            // position.
            EXPECT_EQ(e.kind, 0);
            EXPECT_EQ(e.value, length);
        }
        try
        {
            tree.remove(2, length);
            ADD_FAILURE() << "remove of " << length;
        }
        catch (const ZubPosTreeException<long long>& e)
        {
            EXPECT_EQ(e.kind, 0);
            EXPECT_EQ(e.value, length);
        }
    }
    // Position 2 lies inside the segment, so a split made before the length was rejected would
    // show here as 2 and 8.
    EXPECT_EQ(lengths(tree), (std::vector<long long>{10}));
}

TEST(ZubPosTree, RemovingARange)
{
    struct Row
    {
        std::initializer_list<long long> segments;
        long long pos;
        long long length;
        bool clamp;
        std::vector<long long> expected;
    };
    // Removing 8 to 11 from 10 and 5 shortens both sides to 8 and 3. With clamp, a length of 100
    // from 12 stops at the total 15 and leaves 2 of the second segment. Removing 2 to 9 from three
    // fours drops the middle one whole.
    const Row rows[] = {
        {{10}, 2, 5, false, {2, 3}},       {{10}, 0, 10, false, {}},
        {{10, 5}, 8, 4, false, {8, 3}},    {{10, 5, 6}, 10, 5, false, {10, 6}},
        {{10, 5}, 12, 100, true, {10, 2}}, {{4, 4, 4}, 2, 8, false, {2, 2}},
    };
    for (const Row& row : rows)
    {
        SplitLog log;
        PosTree tree = make(log, row.segments);
        long long reached = tree.remove(row.pos, row.length, row.clamp);
        ASSERT_EQ(zub_tree_check::check_pos(tree), "");
        EXPECT_EQ(lengths(tree), row.expected) << "pos " << row.pos << " length " << row.length;
        EXPECT_EQ(reached, row.pos);
    }
    SplitLog log;
    PosTree tree = make(log, {10});
    // 8 + 5 passes the total of 10, and without clamp that throws and leaves the segment whole.
    EXPECT_THROW(tree.remove(8, 5), ZubPosTreeException<long long>);
    EXPECT_EQ(lengths(tree), (std::vector<long long>{10}));
}

TEST(ZubPosTree, RemovingASegmentMovesTheIteratorOn)
{
    SplitLog log;
    PosTree tree = make(log, {10, 5, 3});
    It it = tree.Begin();
    // The iterator is passed on to the following segment, whose start drops from 10 to 0 because
    // nothing precedes it any more.
    tree.remove(it);
    ASSERT_EQ(zub_tree_check::check_pos(tree), "");
    EXPECT_EQ(it->second.id, 1);
    EXPECT_EQ(PosTree::start_of(it), 0);
    tree.remove(it);
    tree.remove(it);
    EXPECT_EQ(it, PosTree::End());
    EXPECT_TRUE(tree.is_empty());
    EXPECT_EQ(tree.total(), 0);
}

TEST(ZubPosTree, SplitAtEitherPartNew)
{
    struct Row
    {
        bool first_part_new;
        long long offset;
        std::vector<long long> expected;
        // Whether the iterator changes node. It always ends on the second part, so it moves when
        // that part is the new node and stays when the first part is new. Offset 0 cuts nothing
        // and moves nothing.
        bool iterator_moves;
    };
    const Row rows[] = {{false, 4, {4, 6}, true},
                        {true, 4, {4, 6}, false},
                        {false, 0, {10}, false},
                        {true, 0, {10}, false}};
    for (const Row& row : rows)
    {
        SplitLog log;
        PosTree tree = make(log, {10});
        It it = tree.Begin();
        PosTree::Node* original = it.node();
        PosTree::SPlace place = tree.split_at(it, row.offset, row.first_part_new);
        ASSERT_EQ(zub_tree_check::check_pos(tree), "");
        EXPECT_EQ(lengths(tree), row.expected);
        EXPECT_EQ(it.node() != original, row.iterator_moves);
        if (row.offset == 0)
        {
            EXPECT_TRUE(log.calls.empty());
            continue;
        }
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0].offset, 4);
        EXPECT_EQ(log.calls[0].length, 10);
        EXPECT_EQ(log.calls[0].node, original);
        It second = tree.find(4);
        EXPECT_EQ(log.calls[0].second, second.node());
        EXPECT_EQ(second->second, (Piece{0, 4}));
        EXPECT_EQ(tree.Begin()->second, (Piece{0, 0}));
        // The place returned is immediately before the second part.
        PosTree::Node* second_node = second.node();
        // The place names a parent and a side where a node could be attached. Just before the
        // second part that is either its own free left link or the free right link of the node
        // preceding it.
        bool before = place.as_left
                          ? place.parent == second_node && !second_node->left
                          : place.parent->successor() == second_node && !place.parent->right;
        EXPECT_TRUE(before);
    }
    SplitLog log;
    PosTree tree = make(log, {10});
    It it = tree.Begin();
    // Offsets must lie within the segment's length of 10; either side of that range throws kind 0
    // with the offset as its value.
    for (long long offset : {11LL, -1LL})
    {
        try
        {
            tree.split_at(it, offset);
            ADD_FAILURE() << offset;
        }
        catch (const ZubPosTreeException<long long>& e)
        {
            EXPECT_EQ(e.kind, 0);
            EXPECT_EQ(e.value, offset);
        }
    }
}

TEST(ZubPosTree, AddLengthToSumsGrowsOneSegment)
{
    SplitLog log;
    PosTree tree = make(log, {10, 5});
    // Changes a segment's length in place, without any insert or split. Later segments shift by
    // the same amount, so the second now starts at 12.
    PosTree::add_length_to_sums(tree.Begin(), 2);
    ASSERT_EQ(zub_tree_check::check_pos(tree), "");
    EXPECT_EQ(tree.total(), 17);
    long long start = -1;
    // Position 11 was in the second segment before the change; now the first covers 0 to 11.
    It it = tree.find(11, &start);
    EXPECT_EQ(it->second.id, 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(lengths(tree), (std::vector<long long>{12, 5}));
}

TEST(ZubPosTree, ACorruptParentLinkMakesSplitThrowTheInteger1)
{
    SplitLog log;
    PosTree tree = make(log, {10, 5, 3});
    It leaf = tree.Begin();
    PosTree::Node* parent = leaf.node()->parent;
    ASSERT_NE(parent, nullptr);
    // Points the parent link at a wrong node: the last one, or the node itself when the last one
    // is its real parent.
    leaf.node()->parent = tree.Last().node() == parent ? tree.Begin().node() : tree.Last().node();
    // The exception is a plain int, not a ZubPosTreeException, so code catching only the latter
    // will not see it.
    EXPECT_THROW(tree.split_at(leaf, 2), int);
    // Put back so that the tree is consistent again when it is destroyed.
    leaf.node()->parent = parent;
}

TEST(ZubPosTree, WorksWith32BitKeysAndACustomComparator)
{
    // Static, so the lambda can count without a capture and still convert to a plain function
    // pointer.
    static int comparisons = 0;
    // No split hook is given, and none is needed, since both inserts fall on segment boundaries.
    ZubPosTree<int, int> tree(
        nullptr,
        [](int a, int b, void*)
        {
            ++comparisons;
            return a < b ? -1 : (a > b ? 1 : 0);
        },
        nullptr);
    tree.insert(0, 5, 1);
    tree.insert(5, 5, 2);
    int start = 0;
    EXPECT_EQ(*&tree.find(7, &start)->second, 2);
    EXPECT_EQ(start, 5);
    // Shows that the tree really went through the supplied comparator.
    EXPECT_GT(comparisons, 0);
    EXPECT_EQ(zub_tree_check::check_pos(tree), "");
}

// The model: segment lengths and payloads in order; starts are prefix sums.
struct Model
{
    // Parallel to piece: index i in both describes the same segment, so every edit has to change
    // the two together.
    std::vector<long long> length;
    std::vector<Piece> piece;

    long long total() const { return std::accumulate(length.begin(), length.end(), 0LL); }
    // Index of the segment holding pos and its start; size() at the total.
    std::pair<size_t, long long> find(long long pos) const
    {
        // Plain linear search. With lengths 10 and 5, position 12 fails 12 < 10, then passes 12 <
        // 15 and returns index 1 with start 10.
        long long start = 0;
        for (size_t i = 0; i < length.size(); ++i)
        {
            if (pos < start + length[i])
                return {i, start};
            start += length[i];
        }
        return {length.size(), start};
    }
    // Cuts segment i at offset (0 < offset < length).
    void split(size_t i, long long offset)
    {
        Piece second{piece[i].id, piece[i].base + offset};
        // The second length is taken from the old length[i], so this must come before length[i] is
        // cut down to offset.
        length.insert(length.begin() + long(i) + 1, length[i] - offset);
        piece.insert(piece.begin() + long(i) + 1, second);
        length[i] = offset;
    }
    // Makes a segment boundary at pos.
    void cut(long long pos)
    {
        auto [i, start] = find(pos);
        // Does nothing when pos is already a boundary or the total, so no empty segment can arise.
        if (i < length.size() && start < pos)
            split(i, pos - start);
    }
    void insert(long long pos, long long len, Piece p)
    {
        cut(pos);
        // Looked up after the cut, which may have added a segment and so shifted the index at
        // which pos starts.
        size_t i = find(pos).first;
        length.insert(length.begin() + long(i), len);
        piece.insert(piece.begin() + long(i), p);
    }
    void remove(long long pos, long long len)
    {
        // Both cuts come before the indices are taken, as each may add a segment. Removing 5 at 2
        // from a segment of 10 first gives 2, 5 and 3, then erases index 1 alone.
        cut(pos);
        cut(pos + len);
        size_t i = find(pos).first;
        size_t j = find(pos + len).first;
        length.erase(length.begin() + long(i), length.begin() + long(j));
        piece.erase(piece.begin() + long(i), piece.begin() + long(j));
    }
};

// Returns the first difference as text, or an empty string on a match. The structure is checked
// before the walk, and the count before any model element is indexed.
std::string compare(const PosTree& tree, const Model& model)
{
    std::string fault = zub_tree_check::check_pos(tree);
    if (!fault.empty())
        return fault;
    if (tree.nb_elem() != model.length.size())
        return "segment count differs";
    size_t i = 0;
    long long start = 0;
    for (It it = tree.Begin(); it != tree.End(); ++it, ++i)
    {
        if (PosTree::length_of(it) != model.length[i])
            return "length differs at segment " + std::to_string(i);
        if (!(it->second == model.piece[i]))
            return "payload differs at segment " + std::to_string(i);
        // Compares the start the tree derives for a segment with the running sum of the model's
        // lengths.
        if (PosTree::start_of(it) != start)
            return "start differs at segment " + std::to_string(i);
        start += model.length[i];
    }
    if (tree.total() != model.total())
        return "total differs";
    return "";
}

TEST(ZubPosTree, MatchesAVectorOfLengthsOnRandomOperations)
{
    // mt19937 yields the same sequence for a seed on every platform, so a failing seed and step
    // can be replayed.
    for (uint32_t seed : {11u, 12u, 13u, 14u})
    {
        std::mt19937 rng(seed);
        SplitLog log;
        PosTree tree(&split_piece, nullptr, &log);
        Model model;
        int next_id = 0;
        for (int step = 0; step < 2500; ++step)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            const long long total = model.total();
            // Three of the eight values insert, so the tree tends to grow; the others each run one
            // operation, and those that need a segment do nothing on an empty tree.
            switch (rng() % 8)
            {
            case 0:
            case 1:
            case 2:
            {
                // The modulus is total + 1, so that appending at the end is drawn as well.
                long long pos = total ? Pos(rng() % (total + 1)) : 0;
                long long len = 1 + Pos(rng() % 20);
                Piece p{next_id++, 0};
                It it = tree.insert(pos, len, p);
                model.insert(pos, len, p);
                ASSERT_EQ(PosTree::start_of(it), pos);
                break;
            }
            case 3:
            {
                if (!total)
                    break;
                long long pos = Pos(rng() % total);
                // Limited to what remains after pos, so the range never passes the total and needs
                // no clamp.
                long long len = 1 + Pos(rng() % std::min<long long>(30, total - pos));
                ASSERT_EQ(tree.remove(pos, len), pos);
                model.remove(pos, len);
                break;
            }
            case 4:
            {
                if (!total)
                    break;
                long long pos = Pos(rng() % total);
                long long start = -1;
                It it = tree.find(pos, &start);
                auto [i, model_start] = model.find(pos);
                ASSERT_EQ(start, model_start);
                // Drawn from 1 to the segment's length, so 0 never comes up and the full length is
                // filtered out below.
                long long offset = 1 + Pos(rng() % model.length[i]);
                if (offset == model.length[i])
                    break; // a split at the end would leave an empty part
                bool first_new = rng() % 2;
                tree.split_at(it, offset, first_new);
                model.split(i, offset);
                // Either way the iterator ends on the second part.
                ASSERT_EQ(PosTree::start_of(it), model_start + offset);
                break;
            }
            case 5:
            {
                if (!total)
                    break;
                It it = tree.find(Pos(rng() % total));
                // Found through the segment's start before the removal, since the iterator
                // afterwards stands on the next segment.
                size_t i = model.find(PosTree::start_of(it)).first;
                tree.remove(it);
                model.length.erase(model.length.begin() + long(i));
                model.piece.erase(model.piece.begin() + long(i));
                break;
            }
            case 6:
            {
                if (!total)
                    break;
                long long pos = Pos(rng() % total);
                It it = tree.find(pos);
                size_t i = model.find(pos).first;
                long long delta = 1 + Pos(rng() % 5);
                // Shrinks only when the segment is longer than delta, which keeps every length
                // positive; a segment of 3 with delta 3 grows to 6 instead.
                if (rng() % 2 && model.length[i] > delta)
                    delta = -delta;
                PosTree::add_length_to_sums(it, delta);
                model.length[i] += delta;
                break;
            }
            default:
            {
                // Includes the total itself. On an empty tree this is a remainder by 1, hence 0,
                // so no guard is needed and find must give the end.
                long long pos = Pos(rng() % (total + 1));
                long long start = -1;
                It it = tree.find(pos, &start);
                auto [i, model_start] = model.find(pos);
                ASSERT_EQ(start, model_start);
                if (i == model.length.size())
                {
                    ASSERT_EQ(it, PosTree::End());
                }
                else
                {
                    ASSERT_EQ(it->second, model.piece[i]);
                }
                break;
            }
            }
            // Run after each step, including those that changed nothing, so a fault is reported at
            // the operation that caused it.
            ASSERT_EQ(compare(tree, model), "");
        }
    }
}

} // namespace
