// Zub::RawCombStorage: block-wise insert, remove, read, write and fill against
// std::vector, element handlers, geometry limits; and the node pool built on
// it (Zub::CombStorageAllocator).
#include "Zub/zublib/core/RawCombStorage.h"

#include "Zub/zublib/core/CombStorageAllocator.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

std::vector<uint32_t> contents(const Zub::RawCombStorage& raw)
{
    std::vector<uint32_t> out(raw.nb_elem());
    if (!out.empty())
        raw.read(0, out.data(), raw.nb_elem());
    return out;
}

// Elements are std::string objects; counts constructions and destructions.
class StringHandler : public Zub::RawCombStorage::ElementHandler
{
public:
    uint32_t element_size() const override { return sizeof(std::string); }
    void copy(void* dst, const void* src, uint32_t n) const override
    {
        for (uint32_t i = 0; i < n; ++i)
            at(dst, i) = at(const_cast<void*>(src), i);
    }
    void move(void* dst, void* src, uint32_t n) const override
    {
        if (dst < src)
            std::move(&at(src, 0), &at(src, n), &at(dst, 0));
        else
            std::move_backward(&at(src, 0), &at(src, n), &at(dst, n));
    }
    void construct(void* dst, uint32_t n) const override
    {
        for (uint32_t i = 0; i < n; ++i)
            new (&at(dst, i)) std::string();
        live += n;
    }
    void destroy(void* dst, uint32_t n) const override
    {
        for (uint32_t i = 0; i < n; ++i)
            at(dst, i).~basic_string();
        live -= n;
    }
    mutable long live = 0;

private:
    static std::string& at(void* p, uint32_t i) { return static_cast<std::string*>(p)[i]; }
};

} // namespace

TEST(RawCombStorageTest, GeometryAndShiftLimit)
{
    Zub::RawCombStorage raw(4);
    EXPECT_EQ(raw.block_size(), 16u);
    ASSERT_TRUE(raw.extends_to(1));
    EXPECT_EQ(raw.spine_slots(), 8u);
    EXPECT_EQ(raw.capacity(), 16u);

    // The block size is computed in 16 bits: 1 << 15 is the largest.
    Zub::RawCombStorage big(1, 15, 0, 1);
    EXPECT_EQ(big.block_size(), 32768u);
    EXPECT_EQ(big.capacity(), 32768u);
    Zub::RawCombStorage clamped(1, 16, 0, 1);
    EXPECT_EQ(clamped.shift(), 15);
    EXPECT_EQ(clamped.block_size(), 32768u);
}

TEST(RawCombStorageTest, ContiguousRuns)
{
    Zub::RawCombStorage raw(sizeof(uint32_t), 2, 0, 0); // blocks of 4
    for (uint32_t v = 0; v < 10; ++v)
        ASSERT_EQ(raw.push(&v), long(v));
    struct Case
    {
        uint32_t i, run;
    } cases[] = {{0, 4}, {1, 3}, {4, 4}, {8, 2}, {9, 1}, {10, 0}, {11, 0}};
    for (const auto& c : cases)
    {
        uint32_t n = 99;
        void* p = raw.contiguous_at(c.i, n);
        EXPECT_EQ(n, c.run) << c.i;
        if (c.run == 0)
            EXPECT_EQ(p, nullptr) << c.i;
        else
            EXPECT_EQ(*static_cast<uint32_t*>(p), c.i);
    }
}

TEST(RawCombStorageTest, RandomBlockOperationsMatchVector)
{
    std::mt19937 rng(110);
    Zub::RawCombStorage raw(sizeof(uint32_t), 2, 0, 0);
    std::vector<uint32_t> oracle;
    for (int step = 0; step < 3000; ++step)
    {
        std::vector<uint32_t> values(rng() % 11);
        for (auto& v : values)
            v = rng();
        uint32_t size = uint32_t(oracle.size());
        switch (rng() % 5)
        {
        case 0:
        case 1:
        {
            uint32_t pos = rng() % (size + 1);
            ASSERT_TRUE(raw.insert(pos, values.data(), uint32_t(values.size())));
            oracle.insert(oracle.begin() + pos, values.begin(), values.end());
            break;
        }
        case 2:
        {
            uint32_t pos = rng() % (size + 1);
            uint32_t n = rng() % (size - pos + 1);
            raw.remove(pos, n);
            oracle.erase(oracle.begin() + pos, oracle.begin() + pos + n);
            break;
        }
        case 3:
        {
            uint32_t pos = rng() % (size + 1);
            ASSERT_TRUE(raw.write(pos, values.data(), uint32_t(values.size())));
            if (oracle.size() < pos + values.size())
                oracle.resize(pos + values.size());
            std::copy(values.begin(), values.end(), oracle.begin() + pos);
            break;
        }
        default:
        {
            uint32_t from = rng() % (size + 1);
            uint32_t to = from + rng() % 9;
            ASSERT_TRUE(raw.fill(from, to, 0xEE));
            if (oracle.size() < to)
                oracle.resize(to);
            std::fill(oracle.begin() + from, oracle.begin() + to, 0xEEEEEEEE);
            break;
        }
        }
        ASSERT_EQ(contents(raw), oracle) << "step " << step;
    }
}

TEST(RawCombStorageTest, WritesPastTheCountRaiseIt)
{
    Zub::RawCombStorage raw(sizeof(uint32_t), 2, 0, 0);
    const uint32_t v = 7;
    ASSERT_TRUE(raw.write(10, &v, 1));
    EXPECT_EQ(raw.nb_elem(), 11u);
    EXPECT_GE(raw.capacity(), 11u);
    ASSERT_TRUE(raw.fill(20, 20, 0));
    EXPECT_EQ(raw.nb_elem(), 20u);
    uint32_t n = 0;
    EXPECT_EQ(*static_cast<uint32_t*>(raw.contiguous_at(10, n)), 7u);
    EXPECT_EQ(raw.insert(21, &v, 1), false); // past the count
}

TEST(RawCombStorageTest, TrimKeepsTheBlocksInUse)
{
    Zub::RawCombStorage raw(8, 3, 0, 100); // blocks of 8
    EXPECT_EQ(raw.capacity(), 104u);
    ASSERT_TRUE(raw.fill(0, 9, 1));
    raw.trim();
    EXPECT_EQ(raw.capacity(), 16u);
    EXPECT_EQ(raw.nb_elem(), 9u);
    raw.remove(0, 9);
    raw.trim();
    EXPECT_EQ(raw.capacity(), 0u);
    ASSERT_TRUE(raw.extends_to(20));
    EXPECT_EQ(raw.capacity(), 24u);
}

TEST(RawCombStorageTest, HandlerManagesElements)
{
    StringHandler handler;
    {
        Zub::RawCombStorage raw(&handler, 1); // blocks of 2
        const std::string words[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
        ASSERT_TRUE(raw.insert(0, words, 5));
        EXPECT_EQ(handler.live, 6);
        const std::string more[] = {"x", "y", "z"};
        ASSERT_TRUE(raw.insert(1, more, 3));
        raw.remove(0, 2);
        std::vector<std::string> got(raw.nb_elem());
        raw.read(0, got.data(), raw.nb_elem());
        EXPECT_EQ(got, (std::vector<std::string>{"y", "z", "beta", "gamma", "delta", "epsilon"}));

        // Copies into a raw comb of another element kind rebuild its blocks.
        Zub::RawCombStorage other(4);
        ASSERT_TRUE(other.extends_to(3));
        ASSERT_TRUE(other.copy(raw));
        EXPECT_EQ(other.element_size(), sizeof(std::string));
        EXPECT_EQ(other.block_size(), 2u);
        EXPECT_EQ(*static_cast<const std::string*>(std::as_const(other).at(5)), "epsilon");

        Zub::RawCombStorage moved(4);
        moved.move_from(other);
        EXPECT_EQ(other.nb_elem(), 0u);
        EXPECT_EQ(*static_cast<const std::string*>(std::as_const(moved).at(0)), "y");
        raw.trim();
    }
    EXPECT_EQ(handler.live, 0);
}

TEST(RawCombStorageTest, CopyAndMoveOfPlainElements)
{
    Zub::RawCombStorage a(sizeof(uint32_t), 2, 0, 0);
    for (uint32_t v = 0; v < 9; ++v)
        a.push(&v);
    Zub::RawCombStorage b(sizeof(uint32_t));
    ASSERT_TRUE(b.copy(a));
    EXPECT_EQ(b.block_size(), 4u);
    EXPECT_EQ(contents(b), contents(a));
    b.move_from(b);
    EXPECT_EQ(b.nb_elem(), 9u);
    Zub::RawCombStorage c(sizeof(uint32_t));
    c.move_from(a);
    EXPECT_EQ(a.nb_elem(), 0u);
    EXPECT_EQ(a.spine_slots(), 0u);
    EXPECT_EQ(contents(c), contents(b));
    uint32_t v = 5;
    EXPECT_EQ(a.push(&v), 0);
}

// GCC's -Wuse-after-free follows the copy's release into the pool's delete path and
// cannot see that the original allocator still holds the pool.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
TEST(CombStorageAllocatorTest, NodesAreRecycledAndPoolsShared)
{
    struct Node
    {
        double value;
        Node* next;
        char tag[20];
    };
    Zub::CombStorageAllocator<Node> alloc;
    Zub::CombStorageAllocatorMemory* pool = alloc.memory();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->get_ref_count(), 1);
    {
        Zub::CombStorageAllocator<Node> copy = alloc;
        EXPECT_EQ(copy.memory(), pool);
        EXPECT_EQ(pool->get_ref_count(), 2);
    }
    EXPECT_EQ(pool->get_ref_count(), 1);

    std::set<void*> seen;
    std::vector<Node*> nodes;
    for (int i = 0; i < 300; ++i)
    {
        Node* node = alloc.create(Node{double(i), nullptr, {}});
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % alignof(Node), 0u);
        EXPECT_TRUE(seen.insert(node).second);
        nodes.push_back(node);
    }
    EXPECT_EQ(pool->nb_nodes(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(nodes[i]->value, double(i));

    // Freed nodes come back last in, first out, without new memory.
    alloc.destroy(nodes[10]);
    alloc.destroy(nodes[20]);
    EXPECT_EQ(alloc.allocate(), nodes[20]);
    EXPECT_EQ(alloc.allocate(), nodes[10]);
    EXPECT_EQ(pool->nb_nodes(), 300u);
}
#pragma GCC diagnostic pop
