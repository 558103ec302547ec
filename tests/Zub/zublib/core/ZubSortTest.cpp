// Comparators, exchange policies, quick_sort, insert_sort and the binary
// searches, with libstdc++ algorithms as oracles.
#include "Zub/zublib/core/ZubSort.h"

#include "Zub/zublib/core/CombStorage.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Tagged = std::pair<int, char>;

// Compares the number only. The letter stays out of the order, so it shows where elements with
// equal keys ended up.
int by_key(const Tagged& a, const Tagged& b)
{
    return a.first < b.first ? -1 : a.first > b.first ? 1 : 0;
}

// Counts the calls of a three-way order.
struct CountingOrder
{
    int calls = 0;
    int operator()(int a, int b)
    {
        ++calls;
        return compare_item(a, b, nullptr);
    }
};

// A value that can only be moved with move_from; copies are counted.
struct Movable
{
    std::string text;
    // Shared by all instances, so a test sets it to 0 just before the operation it measures.
    static inline int copies = 0;

    Movable() = default;
    explicit Movable(std::string t) : text(std::move(t)) {}
    Movable(const Movable& other) : text(other.text) { ++copies; }
    Movable& operator=(const Movable& other)
    {
        text = other.text;
        ++copies;
        return *this;
    }
    void move_from(Movable& other)
    {
        text = std::move(other.text);
        // A moved-from string has an unspecified value, so it is cleared to give the tests a
        // definite result. A direct move_from of an object onto itself therefore loses the text.
        other.text.clear();
    }
};

struct Exchangeable
{
    int value = 0;
    int exchanges = 0;
    void exchange(Exchangeable& other)
    {
        std::swap(value, other.value);
        // Only the object whose method is called counts the exchange; the other one just receives
        // the value.
        ++exchanges;
    }
};

} // namespace

TEST(ZubSortTest, CompareItemAndComparators)
{
    EXPECT_EQ(compare_item(1, 2, nullptr), -1);
    EXPECT_EQ(compare_item(2, 2, nullptr), 0);
    EXPECT_EQ(compare_item(3, 2, nullptr), 1);
    // An unordered pair compares as greater, both ways.
    EXPECT_EQ(compare_item(std::nan(""), 1.0, nullptr), 1);
    // With 1 returned in both directions, NaN has no consistent place in this order, so a sorted
    // position for it can't be relied on.
    EXPECT_EQ(compare_item(1.0, std::nan(""), nullptr), 1);

    ZubComparator<int> natural;
    EXPECT_EQ(natural(1, 2), -1);
    EXPECT_EQ(CZUBComparator<std::string>::Compare("b", "a"), 1);

    int pivot = 10;
    // The user pointer carries the pivot into a lambda that captures nothing. Around 10, the
    // distances of 9 and 12 are 1 and 2, giving -1; those of 8 and 12 are both 2, giving 0.
    ZubComparator<int> distance(
        [](const int& a, const int& b, void* user)
        {
            int p = *static_cast<int*>(user);
            return compare_item(std::abs(a - p), std::abs(b - p), nullptr);
        },
        &pivot);
    EXPECT_EQ(distance(9, 12), -1);
    EXPECT_EQ(distance(8, 12), 0);
}

TEST(ZubSortTest, ExchangePolicies)
{
    int a = 1, b = 2;
    ZubAssignSwapper<int>()(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 1));

    Movable x("x"), y("y");
    Movable::copies = 0;
    ZubMoveNTSSwapper<Movable> swapper;
    swapper(x, y);
    EXPECT_EQ(x.text, "y");
    EXPECT_EQ(y.text, "x");
    // Exchanging an element with itself must keep its text, even though move_from clears its
    // source.
    swapper(x, x);
    EXPECT_EQ(x.text, "y");
    EXPECT_EQ(Movable::copies, 0);

    Exchangeable e{1}, f{2};
    ZubExchanger<Exchangeable>()(e, f);
    EXPECT_EQ(e.value, 2);
    EXPECT_EQ(e.exchanges, 1);

    // The destination comes first here: x receives the text of y, and y is left empty by
    // move_from.
    ZubMover<Movable>()(x, y);
    EXPECT_EQ(x.text, "x");
    EXPECT_EQ(y.text, "");
    EXPECT_EQ(Movable::copies, 0);

    std::vector<int> v{5, 6, 7};
    ZubIndexedMover<int> indexed;
    // The source index comes first here, the reverse of ZubMover: element 0, which is 5, is
    // written over element 2.
    indexed(v, 0, 2);
    EXPECT_EQ(v, (std::vector<int>{5, 6, 5}));
}

TEST(ZubSortTest, QuickSortTrivialSizesNeverCallOrder)
{
    int one[1] = {42};
    // The same one-element array serves both sizes; with n = 0 its element is outside the range to
    // sort.
    for (int n : {0, 1})
    {
        CountingOrder order;
        ZubAssignSwapper<int> swapper;
        EXPECT_TRUE(quick_sort(one, n, order, swapper));
        EXPECT_EQ(order.calls, 0);
    }
    EXPECT_EQ(one[0], 42);
}

TEST(ZubSortTest, QuickSortEqualKeysFollowTheFixedPartitioning)
{
    // The order of equal keys is observable downstream, so it is pinned.
    struct Case
    {
        // Keys repeat while letters differ, so the expected lists fix the exact place of each tie.
        // The five equal keys come out reversed, which shows that quick_sort is not stable.
        std::vector<Tagged> input;
        std::vector<Tagged> expected;
    } cases[] = {
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}, {1, 'e'}},
         {{1, 'e'}, {1, 'd'}, {1, 'c'}, {1, 'b'}, {1, 'a'}}},
        {{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}, {1, 'f'}},
         {{1, 'd'}, {1, 'f'}, {1, 'b'}, {2, 'e'}, {2, 'c'}, {2, 'a'}}},
    };
    for (auto& c : cases)
    {
        ZubAssignSwapper<Tagged> swapper;
        EXPECT_TRUE(quick_sort(c.input.data(), int(c.input.size()), by_key, swapper));
        EXPECT_EQ(c.input, c.expected);
    }

    // With nothing to tell the elements apart, this checks that partitioning a long run of equal
    // keys still ends and loses no value.
    std::vector<int> equal(1000, 7);
    ZubAssignSwapper<int> swapper;
    EXPECT_TRUE(quick_sort(equal.data(), 1000, ZubComparator<int>(), swapper));
    EXPECT_EQ(equal, std::vector<int>(1000, 7));
}

TEST(ZubSortTest, QuickSortMatchesStdSort)
{
    // A fixed seed and plain remainders, rather than a library distribution, give the same inputs
    // on each run, so the round number in a failure is enough to repeat it.
    std::mt19937 rng(1110113);
    for (int round = 0; round < 300; ++round)
    {
        int n = int(rng() % 2000);
        // The rounds rotate through three densities of duplicates: only 4 distinct values, up to
        // 100, and a range so wide that repeats are rare.
        int range = round % 3 == 0 ? 4 : round % 3 == 1 ? 100 : 1 << 30;
        std::vector<int> v(n);
        for (int& x : v)
            x = int(rng() % range);
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        ZubMoveNTSSwapper<int> swapper;
        ASSERT_TRUE(quick_sort(v.data(), n, ZubComparator<int>(), swapper));
        ASSERT_EQ(v, expected) << "round " << round;
    }
}

TEST(ZubSortTest, QuickSortShapesAndContainers)
{
    // The middle-element pivot makes an organ pipe quadratic, hence the size.
    const int n = 10000;
    // Four shapes of the same length: ascending, descending, rising then falling, and alternating
    // 0 and 1.
    std::vector<std::vector<int>> shapes(4, std::vector<int>(n));
    for (int i = 0; i < n; ++i)
    {
        shapes[0][i] = i;
        shapes[1][i] = n - i;
        shapes[2][i] = i < n / 2 ? i : n - i; // organ pipe
        shapes[3][i] = i % 2;
    }
    for (auto& v : shapes)
    {
        auto expected = v;
        std::sort(expected.begin(), expected.end());
        ZubExchanger<int> swapper;
        EXPECT_TRUE(quick_sort(v.data(), n, ZubComparator<int>(), swapper));
        EXPECT_EQ(v, expected);
    }

    // Through the array interface of a comb and on a plain array.
    CombStorage<std::string> comb;
    for (const char* s : {"pear", "apple", "fig", "apple", "kiwi"})
        comb.push(s);
    ZubAssignSwapper<std::string> swapper;
    // Binding to the interface selects sorting by array access instead of by raw pointer, so the
    // comb's elements need not be treated as one plain block.
    IArray<std::string>& array = comb;
    EXPECT_TRUE(quick_sort(array, int(comb.nb_elem()), ZubComparator<std::string>(), swapper));
    std::vector<std::string> got;
    for (uint32_t i = 0; i < comb.nb_elem(); ++i)
        got.push_back(comb[i]);
    EXPECT_EQ(got, (std::vector<std::string>{"apple", "apple", "fig", "kiwi", "pear"}));

    int plain[] = {3, 1, 2};
    ZubAssignSwapper<int> int_swapper;
    EXPECT_TRUE(quick_sort(plain, 3, ZubComparator<int>(), int_swapper));
    EXPECT_EQ(std::vector<int>(plain, plain + 3), (std::vector<int>{1, 2, 3}));
}

TEST(ZubSortTest, InsertSortMatchesStdStableSort)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 200; ++round)
    {
        int n = int(rng() % 300);
        // With only 8 possible keys, ties are frequent, and the cycling letters make a change in
        // their order visible.
        std::vector<Tagged> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = {int(rng() % 8), char('a' + i % 26)};
        std::vector<Tagged> expected = v;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Tagged& a, const Tagged& b) { return a.first < b.first; });
        EXPECT_TRUE(insert_sort(v.data(), n, by_key, ZubAssignMover<Tagged>()));
        // Pairs compare by key and letter, so this also checks that insert_sort keeps equal keys
        // in their input order.
        ASSERT_EQ(v, expected) << "round " << round;
    }

    std::vector<Movable> words;
    for (const char* s : {"c", "a", "b"})
        words.emplace_back(s);
    // Reset only after the vector is filled: Movable declares a copy constructor and so has no
    // move constructor, which means that growing the vector copies elements.
    Movable::copies = 0;
    insert_sort(
        words.data(), 3,
        [](const Movable& a, const Movable& b) { return compare_item(a.text, b.text, nullptr); },
        ZubMover<Movable>());
    EXPECT_EQ(words[0].text + words[1].text + words[2].text, "abc");
    EXPECT_EQ(Movable::copies, 0);
}

TEST(ZubSortTest, BinarySearchTable)
{
    // The array must already be ascending under the comparator that is passed to the search.
    const int values[] = {1, 3, 5, 7};
    struct Case
    {
        int key;
        // The search covers indexes from start up to but not including nb. Both are positions in
        // the whole array, so nb is an end and not a length counted from start.
        unsigned long nb, start;
        bool found;
        // For a missing key this is the place to insert it: 4 belongs before the 5 at index 2, and
        // 9 goes to the end at 4. An empty range gives back start, as with key 5 and start 4.
        unsigned long index;
    } cases[] = {
        {5, 4, 0, true, 2},  {4, 4, 0, false, 2}, {9, 4, 0, false, 4}, {0, 4, 0, false, 0},
        {1, 4, 0, true, 0},  {7, 4, 0, true, 3},  {2, 4, 1, false, 1}, {6, 4, 2, false, 3},
        {5, 0, 0, false, 0}, {5, 4, 4, false, 4}, {3, 2, 2, false, 2}, {3, 2, 1, true, 1},
    };
    for (const auto& c : cases)
    {
        // No case expects 99, so a search that failed to write its result would be noticed.
        unsigned long index = 99;
        bool found = binary_search(index, c.key, values, ZubComparator<int>(), c.nb, c.start);
        EXPECT_EQ(found, c.found) << "key " << c.key << " start " << c.start;
        EXPECT_EQ(index, c.index) << "key " << c.key << " start " << c.start;
    }
}

TEST(ZubSortTest, BinarySearchWithHint)
{
    const int values[] = {1, 3, 5, 7};
    struct Case
    {
        int key;
        unsigned long hint;
        bool found;
        unsigned long index;
        // An upper limit on comparisons, which shows that the hint saves work. For key 6 with hint
        // 2, comparing with 7 and then with 5 is enough to settle on index 3.
        int max_calls;
    } cases[] = {
        {7, 2, true, 3, 1},  // hit at hint + 1
        {5, 2, true, 2, 2},  // hint + 1 is greater, the hint matches
        {6, 2, false, 3, 2}, // between hint and hint + 1
        {7, 0, true, 3, 4},  // past hint + 1: full search of [hint, nb)
        {9, 3, false, 4, 3}, // hint + 1 is the end
    };
    for (const auto& c : cases)
    {
        unsigned long index = 99;
        CountingOrder order;
        bool found = binary_search_with_hint(index, c.key, values, order, 4, c.hint);
        EXPECT_EQ(found, c.found) << "key " << c.key;
        EXPECT_EQ(index, c.index) << "key " << c.key;
        EXPECT_LE(order.calls, c.max_calls) << "key " << c.key;
    }
}

TEST(ZubSortTest, BinarySearchMatchesLowerBound)
{
    std::mt19937 rng(77);
    // Sizes run from 0 to 63, so the empty array is among the inputs.
    for (int round = 0; round < 500; ++round)
    {
        std::vector<int> v(rng() % 64);
        for (int& x : v)
            x = int(rng() % 40) * 2; // even values, so odd keys are never found
        std::sort(v.begin(), v.end());
        // The start may equal the size, which makes the searched range empty even when the array
        // is not.
        unsigned long start = v.empty() ? 0 : rng() % (v.size() + 1);
        // Values lie between 0 and 78, so the keys reach past both ends as well as into each gap.
        for (int key = -1; key <= 81; ++key)
        {
            unsigned long index = 0;
            bool found = binary_search(index, key, v, ZubComparator<int>(), v.size(), start);
            // The standard search begins at start, but subtracting begin() turns its result into
            // an index in the whole array, the form binary_search reports.
            auto lower = std::lower_bound(v.begin() + start, v.end(), key) - v.begin();
            // The bound is tested first because lower can equal the size, where there is no
            // element to read.
            bool present = lower < long(v.size()) && v[lower] == key;
            ASSERT_EQ(found, present) << "round " << round << " key " << key;
            // Among duplicates any matching index is accepted, so only the value there is checked.
            // A missing key has a single insertion place, so its index must match exactly.
            if (found)
                ASSERT_EQ(v[index], key);
            else
                ASSERT_EQ(index, (unsigned long)lower) << "round " << round << " key " << key;
            // A hint has to name an existing element, and the check below reads v[start], so empty
            // arrays and a start at the end are skipped.
            if (!v.empty() && start < v.size())
            {
                unsigned long hinted = 0;
                bool hinted_found =
                    binary_search_with_hint(hinted, key, v, ZubComparator<int>(), v.size(), start);
                // The hint promises the key is not before v[start].
                if (v[start] <= key)
                {
                    ASSERT_EQ(hinted_found, present);
                    if (!present)
                        ASSERT_EQ(hinted, (unsigned long)lower);
                    else
                        ASSERT_EQ(v[hinted], key);
                }
            }
        }
    }
}
