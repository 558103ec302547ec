// Tests of CZUBDictionary, CZUBCPDictionary and the key functors: bucket
// layout, iteration order against a model of the chains, lookups that create
// or not, removal, copies, equality and allocation failures.
#include "Zub/zublib/core/CZUBDictionary.h"

#include "Zub/zublib/core/NoFreeAllocator.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using IntDict = CZUBDictionary<int, int>;

// The pairs keep the iteration order, so comparing two results checks the order as well as the
// entries.
template <class Dict>
std::vector<std::pair<int, int>> contents(const Dict& d)
{
    std::vector<std::pair<int, int>> out;
    for (auto it = d.Begin(); it != d.End(); ++it)
        out.emplace_back(it.GetKey(), *it);
    return out;
}

// The dictionary as its chains: bucket = hash mod count, new cells in front,
// iteration buckets ascending and front to back.
struct ChainModel
{
    std::vector<std::vector<std::pair<int, int>>> buckets;

    explicit ChainModel(int n) : buckets(static_cast<std::size_t>(n)) {}
    // The cast makes negative keys wrap as unsigned before the modulo: -1 becomes 4294967295,
    // which is bucket 3 of 11. The model needs at least one bucket.
    auto& chain(int key) { return buckets[static_cast<uint32_t>(key) % buckets.size()]; }
    auto find(int key)
    {
        // A miss returns the end of this key's own chain, so callers must compare with
        // chain(key).end() for the same key.
        auto& c = chain(key);
        return std::find_if(c.begin(), c.end(), [&](auto& p) { return p.first == key; });
    }
    bool add(int key, int value)
    {
        if (find(key) != chain(key).end())
            return false;
        // Inserting at the front is what makes order() list the newest key of a bucket first.
        chain(key).insert(chain(key).begin(), {key, value});
        return true;
    }
    bool remove(int key)
    {
        auto it = find(key);
        if (it == chain(key).end())
            return false;
        chain(key).erase(it);
        return true;
    }
    std::vector<std::pair<int, int>> order() const
    {
        std::vector<std::pair<int, int>> out;
        for (auto& c : buckets)
            out.insert(out.end(), c.begin(), c.end());
        return out;
    }
};

TEST(CZUBDictionary, BucketCountFollowsSizeAndFactorAndNeverChanges)
{
    struct Case
    {
        int size, factor, buckets;
    };
    // The expected counts fit size / (2 * factor - 1), rounded down and raised to at least 10: 200
    // / 7 gives 28, 322 / 1 gives 322, and 5 / 7 ends at 10. A factor of 0 makes the divisor
    // negative and also ends at 10.
    const Case cases[] = {{80, 4, 11},      {5, 4, 10},    {200, 4, 28}, {1000, 4, 142},
                          {50000, 4, 7142}, {322, 1, 322}, {0, 4, 10},   {100, 0, 10}};
    for (const Case& c : cases)
    {
        IntDict d(0, c.size, c.factor);
        EXPECT_EQ(d.bucket_count(), c.buckets) << c.size << ", " << c.factor;
        // A thousand entries far exceed most of these bucket counts, so a table that grew without
        // being asked to would show it here.
        for (int k = 0; k < 1000; ++k)
            d.Add(k, k);
        d.Remove(5);
        d.Empty();
        EXPECT_EQ(d.bucket_count(), c.buckets) << c.size << ", " << c.factor;
    }
    EXPECT_EQ(IntDict().bucket_count(), 11);
}

// Keys compared only on equal hashes: a chain of distinct hashes costs one key comparison.
struct CountingEqual
{
    // Static, so the test reads one count whichever functor instance the dictionary uses. It has
    // to be reset before a measurement.
    static inline int calls = 0;
    bool operator()(int a, int b) const
    {
        ++calls;
        return a == b;
    }
};

TEST(CZUBDictionary, KeptHashesSpareKeyComparisons)
{
    using Dict = CZUBDictionary<int, int, CZUBDictionaryHash<int>, CountingEqual>;
    Dict d(0, 10, 1); // 10 buckets: 0, 10, 20 ... share a chain
    for (int k = 0; k < 1000; k += 10)
        d.Add(k, k);
    // Adding may compare keys too, so counting starts after the table is filled.
    CountingEqual::calls = 0;
    EXPECT_EQ(*d.Find(500), 500);
    EXPECT_EQ(d.Find(505), d.End());
    EXPECT_EQ(d.Find(5), d.End()); // another chain
    d[990] = 1;
    // Keys 500 and 990 each cost one comparison, while 505 and 5 go to the empty bucket 5 and cost
    // none. Comparing keys without looking at the hashes would take 50 calls for 500 alone, as 990
    // down to 510 stand in front of it.
    EXPECT_EQ(CountingEqual::calls, 2);
    EXPECT_EQ(d.hash_of(42), 42u);
}

TEST(CZUBDictionary, GrowingKeepsChainsShortAndEveryEntry)
{
    CZUBCPDictionary<int, int> d(-1, 10, 1);
    EXPECT_FALSE(d.is_growing());
    for (int k = 0; k < 50; ++k)
        d.Add(k, k);
    EXPECT_EQ(d.bucket_count(), 10);
    // Ten buckets double to 20, 40 and then 80, the first count that holds the 50 entries at one
    // per bucket.
    d.set_growing(true); // already past its buckets: grows at once
    EXPECT_EQ(d.bucket_count(), 80);

    // Every way of adding grows; positions taken before a growth still remove their cell.
    auto early = d.FindAlways(7);
    const int n = 20000;
    for (int k = 50; k < n; ++k)
    {
        // The four ways of adding take turns, so each of them meets a table that is due to grow.
        // The third creates the cell with the default -1 and then writes the value through the
        // returned position. The last passes a ready hash for a key known to be absent.
        switch (k % 4)
        {
        case 0: d.Add(k, k); break;
        case 1: d[k] = k; break;
        case 2: *d.FindAlways(k) = k; break;
        default: d.add_absent(k, d.hash_of(k), k); break;
        }
        ASSERT_LE(d.Count(), d.bucket_count()) << k;
    }
    // 10 doubled eleven times is 20480, the first such count not below the 20000 entries; 10240
    // would be too few.
    EXPECT_EQ(d.bucket_count(), 20480);
    auto late = d.FindAlways(n - 2);
    EXPECT_EQ(late.GetBucket(), (n - 2) % d.bucket_count());
    d.Remove(early);
    EXPECT_EQ(d.Find(7), d.End());
    EXPECT_EQ(d.Count(), n - 1);

    std::vector<int> seen;
    for (auto it = d.Begin(); it != d.End(); ++it)
    {
        ASSERT_EQ(it.GetKey(), *it);
        seen.push_back(it.GetKey());
    }
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), std::size_t(n - 1));
    // Index 6 still holds key 6 and index 7 holds key 8, so exactly the removed key 7 is missing
    // at this place.
    EXPECT_EQ(seen[6], 6);
    EXPECT_EQ(seen[7], 8);

    // A copy grows as its source; switching growth off keeps the bucket count.
    CZUBCPDictionary<int, int> copy(d);
    EXPECT_TRUE(copy.is_growing());
    EXPECT_EQ(copy.bucket_count(), d.bucket_count());
    EXPECT_TRUE(copy == d);
    copy.set_growing(false);
    // This takes the copy to 59999 entries, almost three per bucket, which a growing table would
    // not allow.
    for (int k = n; k < 3 * n; ++k)
        copy.Add(k, k);
    EXPECT_EQ(copy.bucket_count(), 20480);
    EXPECT_EQ(*copy.Find(3 * n - 1), 3 * n - 1);
}

TEST(CZUBDictionary, KeysOfOneBucketIterateNewestFirst)
{
    IntDict d; // 11 buckets
    d.Add(3, 30);
    d.Add(14, 140);
    d.Add(1, 10);
    d.Add(25, 250);
    EXPECT_EQ(d.Find(3).GetBucket(), 3);
    EXPECT_EQ(d.Find(14).GetBucket(), 3);
    using P = std::pair<int, int>;
    // 3, 14 and 25 all leave 3 modulo 11, so they share a chain and come out newest first. Key 1
    // was added third but leads, because bucket 1 is visited before bucket 3.
    EXPECT_EQ(contents(d), (std::vector<P>{{1, 10}, {25, 250}, {14, 140}, {3, 30}}));
}

TEST(CZUBDictionary, KeyFunctorsHashAsTheKeyTypeSays)
{
    // Both 32-bit halves of a 64-bit key enter the hash: 1 and 2 give 3. The next line has an
    // empty low half, so a hash that dropped the high half would give 0.
    EXPECT_EQ(CZUBDictionaryHash<unsigned long long>()(0x0000000100000002ULL), 3u);
    EXPECT_EQ(CZUBDictionaryHash<unsigned long long>()(0xFFFFFFFF00000000ULL), 0xFFFFFFFFu);
    // This expectation needs an unsigned long of 64 bits.
    EXPECT_EQ(CZUBDictionaryHash<unsigned long>()(0x0000000100000002UL), 3u);
    EXPECT_EQ(CZUBDictionaryHash<int>()(-1), 0xFFFFFFFFu);
    EXPECT_EQ(CZUBDictionaryHash<unsigned int>()(77u), 77u);

    CZUBDictionary<unsigned long long, int> d;
    d.Add(0x0000000100000002ULL, 1);
    d.Add(3, 2); // same hash, different key
    EXPECT_EQ(d.Find(0x0000000100000002ULL).GetBucket(), 3);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(*d.Find(3), 2);
    EXPECT_EQ(*d.Find(0x0000000100000002ULL), 1);
}

TEST(CZUBDictionary, PointerKeysFoldTheWholeAddressAndCompareFully)
{
    // The addresses are made up to collide in their hashes. They serve as keys and nothing may
    // dereference them.
    auto* high = reinterpret_cast<const char*>(uintptr_t{0x0000000100000002ULL});
    auto* low = reinterpret_cast<const char*>(uintptr_t{3});
    EXPECT_EQ(CZUBDictionaryHash<const char*>()(high), 3u);
    EXPECT_EQ(CZUBDictionaryHash<const char*>()(low), 3u);

    CZUBDictionary<const char*, int> d(-1);
    d.Add(high, 1);
    // Both keys hash to 3, so this misses only if the full pointers are compared after the hashes
    // match.
    EXPECT_EQ(d.Find(low), d.End());
    d.Add(low, 2);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d[high], 1);
    EXPECT_EQ(d[low], 2);
}

struct Shared : ZubRefCounted
{
};

TEST(CZUBDictionary, SmartPointerKeysAreTheObjectHeld)
{
    ZubSmartPtr<Shared> a(new Shared), b(new Shared);
    ZubSmartPtr<Shared> a_again = a;
    // The hash comes from the held pointer, so two smart pointers to one object act as the same
    // key. That is why adding a_again below is refused.
    EXPECT_EQ(CZUBDictionaryHash<ZubSmartPtr<Shared>>()(a),
              CZUBDictionaryHash<Shared*>()(a.pointer()));

    CZUBDictionary<ZubSmartPtr<Shared>, int> d(0);
    EXPECT_TRUE(d.Add(a, 1));
    EXPECT_FALSE(d.Add(a_again, 2));
    EXPECT_TRUE(d.Add(b, 3));
    EXPECT_EQ(d[a_again], 1);
    EXPECT_EQ(a->get_ref_count(), 3); // a, a_again and the key
    // Empty must destroy the keys as well, which gives back the dictionary's reference and takes
    // the count from 3 to 2.
    d.Empty();
    EXPECT_EQ(a->get_ref_count(), 2);
}

TEST(CZUBDictionary, LookupsCreateOnlyWhenAsked)
{
    // The default -7 marks cells that a lookup created, as no value stored by hand uses it.
    IntDict d(-7);
    EXPECT_EQ(d.Begin(), d.End());

    EXPECT_TRUE(d.Add(5, 50));
    EXPECT_FALSE(d.Add(5, 99));
    // The refused Add must leave the first value in place, not overwrite it with 99.
    EXPECT_EQ(d[5], 50);

    EXPECT_EQ(d.Find(6), d.End());
    EXPECT_EQ(d.FindCell(6, CZUBDictionaryHash<int>()(6)), nullptr);
    EXPECT_EQ(d.Count(), 1);

    // at_hashed creates a missing key with the default value, as operator[] does, whereas Find and
    // FindCell above leave the count at 1.
    EXPECT_EQ(d.at_hashed(6, CZUBDictionaryHash<int>()(6)), -7);
    EXPECT_EQ(d.Count(), 2);
    d[7] = 70;
    EXPECT_EQ(d.Count(), 3);

    // Starting from true proves that FindAlways writes false when it has to create the cell.
    bool found = true;
    auto it = d.FindAlways(8, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(*it, -7);
    it = d.FindAlways(7, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(*it, 70);
    EXPECT_EQ(d.Count(), 4);
}

TEST(CZUBDictionary, RemoveByKeyAndByPosition)
{
    IntDict d;
    // 3, 14 and 25 share bucket 3 in the order 25, 14, 3, and 4 sits alone in bucket 4. The
    // removals below therefore hit the middle and then the head of a chain.
    for (int k : {3, 14, 25, 4})
        d.Add(k, k);
    EXPECT_FALSE(d.Remove(99));
    EXPECT_TRUE(d.Remove(14)); // middle of a chain
    EXPECT_FALSE(d.Remove(14));

    auto it = d.Find(25); // head of a chain
    d.Remove(it);
    // Remove changes the position passed to it: afterwards it equals End() and its bucket is -1,
    // so it no longer refers to the removed cell.
    EXPECT_EQ(it, d.End());
    EXPECT_EQ(it.GetBucket(), -1);
    using P = std::pair<int, int>;
    EXPECT_EQ(contents(d), (std::vector<P>{{3, 3}, {4, 4}}));

    auto end = d.End();
    d.Remove(end); // nothing to remove
    auto absent = d.Find(42);
    d.Remove(absent);
    EXPECT_EQ(d.Count(), 2);

    // Walking off the last cell leaves a position without a cell whose bucket equals
    // bucket_count(). Remove throws the int 1 for it, whereas it ignores the positions from End()
    // and from a failed Find.
    auto past = d.Begin();
    while (past.GetCell())
        ++past;
    EXPECT_EQ(past.GetBucket(), d.bucket_count());
    try
    {
        d.Remove(past);
        FAIL() << "no exception";
    }
    catch (int code)
    {
        EXPECT_EQ(code, 1);
    }
    EXPECT_EQ(d.Count(), 2);
}

// Random adds, lookups and removals; the model predicts the exact order.
TEST(CZUBDictionary, IterationOrderMatchesTheChainModel)
{
    for (uint32_t seed : {1u, 2u, 3u, 20240917u})
    {
        std::mt19937 rng(seed);
        // Sizes run from 50 to 349, which with a factor of 4 means 10 to 49 buckets. The 400
        // possible keys below are far more than that, so chains of several cells are common.
        const int size = 50 + static_cast<int>(rng() % 300);
        IntDict d(-1, size, 4);
        // The model takes its bucket count from the dictionary, since the two orders can agree
        // only when keys fall into the same buckets.
        ChainModel m(d.bucket_count());
        // The same dictionary on another allocator gets the same operations, and its order must
        // match the model too.
        CZUBDictionary<int, int, CZUBDictionaryHash<int>, CZUBDictionaryEqual<int>,
                       Zub::NoFreeAllocator<CZUBDictionaryCell<int, int>>>
            pooled(-1, size, 4, {}, {}, Zub::NoFreeAllocator<CZUBDictionaryCell<int, int>>(100));
        for (int step = 0; step < 3000; ++step)
        {
            int key = static_cast<int>(rng() % 400) - 200;
            int value = static_cast<int>(rng() % 1000);
            switch (rng() % 5)
            {
            case 0:
                ASSERT_EQ(d.Add(key, value), m.add(key, value));
                pooled.Add(key, value);
                break;
            case 1:
                // operator[] creates a missing key with the default, so the model adds -1 first;
                // otherwise reading its second below would dereference an end iterator.
                if (m.find(key) == m.chain(key).end())
                    m.add(key, -1);
                ASSERT_EQ(d[key], m.find(key)->second);
                // Called for its side effect of creating the key; the value is not needed.
                pooled[key];
                break;
            case 2:
                ASSERT_EQ(d.Remove(key), m.remove(key));
                pooled.Remove(key);
                break;
            case 3:
            {
                auto it = d.Find(key);
                ASSERT_EQ(it != d.End(), m.find(key) != m.chain(key).end());
                auto pit = pooled.Find(key);
                // When the key is absent, `it` is the end position and Remove does nothing, which
                // matches the model's remove returning false.
                d.Remove(it);
                pooled.Remove(pit);
                m.remove(key);
                break;
            }
            default:
                ASSERT_EQ(d.FindCell(key, CZUBDictionaryHash<int>()(key)) != nullptr,
                          m.find(key) != m.chain(key).end());
            }
            // Comparing the contents walks the whole table, so it is done every hundredth step and
            // once more after the loop.
            if (step % 100 == 0)
            {
                ASSERT_EQ(contents(d), m.order()) << "seed " << seed << " step " << step;
                ASSERT_EQ(contents(pooled), m.order());
            }
        }
        EXPECT_EQ(contents(d), m.order());
        EXPECT_EQ(d.Count(), static_cast<int>(m.order().size()));
        EXPECT_EQ(contents(pooled), m.order());
    }
}

TEST(CZUBDictionary, CopyTakesDefaultBucketsAndCellsWithChainsReversed)
{
    IntDict src(-5, 200, 4); // 28 buckets
    // 3, 31 and 59 all leave 3 modulo 28 and form one chain, so its order can be compared before
    // and after the copy.
    for (int k : {3, 31, 59, 4})
        src.Add(k, k * 10);
    IntDict dst(0); // 11 buckets, holds something to drop
    dst.Add(1, 1);
    dst.copy(src);
    EXPECT_EQ(dst.bucket_count(), 28);
    EXPECT_EQ(dst.default_value(), -5);
    using P = std::pair<int, int>;
    EXPECT_EQ(contents(src), (std::vector<P>{{59, 590}, {31, 310}, {3, 30}, {4, 40}}));
    // The chain 59, 31, 3 comes out as 3, 31, 59, which is what walking it from the front and
    // putting each cell in front of the last gives. A copy therefore iterates differently, yet
    // still compares equal.
    EXPECT_EQ(contents(dst), (std::vector<P>{{3, 30}, {31, 310}, {59, 590}, {4, 40}}));
    EXPECT_TRUE(dst == src);
    // Copying onto itself must not drop the entries first, as it does for the old content of dst.
    dst.copy(dst);
    EXPECT_EQ(dst.Count(), 4);
}

TEST(CZUBCPDictionary, CopiesAreDeepAndIndependent)
{
    CZUBCPDictionary<int, std::string> a("none", 322, 1);
    a.Add(1, "one");
    // 323 leaves 1 modulo 322, so it shares the chain of key 1 and the copy has to carry over more
    // than one cell of a bucket.
    a.Add(323, "three-two-three");

    CZUBCPDictionary<int, std::string> b(a);
    EXPECT_EQ(b.bucket_count(), 322);
    EXPECT_EQ(b.default_value(), "none");
    EXPECT_TRUE(a == b);
    b[1] = "changed";
    EXPECT_EQ(a[1], "one");
    EXPECT_FALSE(a == b);

    CZUBCPDictionary<int, std::string> c; // 11 buckets
    c = a;
    EXPECT_EQ(c.bucket_count(), 322);
    EXPECT_TRUE(c == a);
    // Self-assignment has to keep the entries and not clear them before reading.
    c = c;
    EXPECT_TRUE(c == a);

    struct Record // records holding dictionaries are aggregates that copy
    {
        int id;
        CZUBCPDictionary<int, std::string> table;
    };
    Record r{};
    r.table[4] = "four";
    // The record's implicit copy uses the dictionary's copy constructor, so the later change to
    // r.table must not reach r_copy.
    Record r_copy = r;
    r.table[4] = "vier";
    EXPECT_EQ(r_copy.table[4], "four");

    CZUBCPDictionary<int, std::string> small("none", 5, 4);
    CZUBCPDictionary<int, std::string> small_copy(small);
    EXPECT_EQ(small_copy.bucket_count(), 10);
}

TEST(CZUBDictionary, EqualityNeedsSameKeysValuesAndDefault)
{
    IntDict a(0), b(0, 1000, 4), other_default(1);
    for (int k = 0; k < 20; ++k)
    {
        a.Add(k, k);
        // b is filled in descending order and has 142 buckets to the 11 of a, so equality cannot
        // rest on the layout.
        b.Add(19 - k, 19 - k);
        other_default.Add(k, k);
    }
    EXPECT_TRUE(a == b); // bucket counts and orders differ
    EXPECT_FALSE(a == other_default);
    b[5] = 6;
    EXPECT_FALSE(a == b);
    b[5] = 5;
    // Trading key 7 for key 100 with the value 7 keeps both the count of 20 and the set of values,
    // so the difference lies in the keys alone.
    b.Remove(7);
    b.Add(100, 7);
    EXPECT_FALSE(a == b);
}

// Allocator whose allocation fails once a budget is spent.
template <class T>
struct BudgetAllocator
{
    using value_type = T;
    static inline int budget = 0;
    T* allocate(std::size_t n)
    {
        // The value is tested before it is lowered: a budget of 2 lets two calls through and fails
        // the third. Further calls push it below zero and go on failing until it is set again.
        if (budget-- <= 0)
            throw std::bad_alloc();
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
};

// Value whose copy throws on demand.
struct Fragile
{
    static inline bool fail = false;
    int v = 0;
    Fragile() = default;
    explicit Fragile(int x) : v(x) {}
    // Only copy construction can throw; default construction, construction from an int and
    // assignment ignore the flag.
    Fragile(const Fragile& o) : v(o.v)
    {
        if (fail)
            throw std::runtime_error("copy");
    }
    Fragile& operator=(const Fragile&) = default;
};

TEST(CZUBDictionary, FailuresPassToTheCallerAndChangeNothing)
{
    using Cell = CZUBDictionaryCell<int, int>;
    using Alloc = BudgetAllocator<Cell>;
    CZUBDictionary<int, int, CZUBDictionaryHash<int>, CZUBDictionaryEqual<int>, Alloc> d;
    // The budget is still 0 while d is constructed, so the constructor must not take a cell. The
    // two additions below spend the 2, and the failed ones must leave neither a count nor a key
    // behind.
    Alloc::budget = 2;
    d.Add(1, 1);
    d[2] = 2;
    EXPECT_THROW(d.Add(3, 3), std::bad_alloc);
    EXPECT_THROW(d[4], std::bad_alloc);
    EXPECT_THROW(d.FindAlways(5), std::bad_alloc);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Find(3), d.End());
    EXPECT_EQ(d.Find(4), d.End());

    CZUBDictionary<int, Fragile> f;
    f.Add(1, Fragile(1));
    // Set after the dictionary and its first entry exist, as building them may copy values too.
    Fragile::fail = true;
    EXPECT_THROW(f.Add(2, Fragile()), std::runtime_error);
    // The missing key has to be created from the default value, and copying that value is what
    // throws.
    EXPECT_THROW(f[3], std::runtime_error);
    // The flag is static and outlives the test, so it is cleared before values are copied again.
    Fragile::fail = false;
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(f.Find(2), f.End());
}

} // namespace
