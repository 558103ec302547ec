// ZubFixedStartStorage: inline elements first, overflow only past N.
#include "Zub/zublib/core/ZubFixedStartStorage.h"

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/GapStorage.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

TEST(ZubFixedStartStorageTest, OverflowOnlyPastN)
{
    ZubFixedStartStorage<std::string, 64> s;
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(s.push(std::to_string(i)), i);
    // Exactly 64 elements fit inline, so the overflow object does not exist until the next push.
    EXPECT_EQ(s.overflow(), nullptr);
    EXPECT_EQ(s.nb_elem(), 64u);
    ASSERT_EQ(s.push("64"), 64);
    ASSERT_NE(s.overflow(), nullptr);
    // The overflow counts only its own elements: index 64 of the whole is its first.
    EXPECT_EQ(s.overflow()->nb_elem(), 1u);
    for (int i = 65; i < 200; ++i)
        ASSERT_EQ(s.push(std::to_string(i)), i);
    EXPECT_EQ(s.nb_elem(), 200u);
    // Reads go through a const reference because indexing the mutable object can raise the count.
    // After empty(), the same view yields an empty string for index 0.
    const auto& view = s;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(view[i], std::to_string(i));
    s.empty();
    EXPECT_EQ(s.nb_elem(), 0u);
    EXPECT_EQ(s.overflow(), nullptr);
    EXPECT_EQ(view[0], "");
}

TEST(ZubFixedStartStorageTest, PlainDataOverflowAndIndexing)
{
    ZubFixedStartStorage<int, 2, CombStorageS<int>> s;
    s[1] = 5; // inline: the inline count rises to 2
    EXPECT_EQ(s.nb_elem(), 2u);
    // Room is made before writing beyond the inline part. Index 4 then lies in the overflow, and
    // the count rises to 5.
    ASSERT_TRUE(s.make_room(5));
    s[4] = 9;
    EXPECT_EQ(s.nb_elem(), 5u);
    EXPECT_EQ(s.push(11), 5);
    const IArrayConst<int>& array = s;
    EXPECT_EQ(array[1], 5);
    EXPECT_EQ(array[4], 9);
    EXPECT_EQ(array[5], 11);
}

// Insertion and removal at any index across the inline part and a gap-buffer
// overflow, against a vector.
TEST(ZubFixedStartStorageTest, InsertAndRemoveAnywhere)
{
    struct Overflow final : GapStorage<int>
    {
    };
    ZubFixedStartStorage<int, 3, Overflow> s;
    std::vector<int> model;
    std::mt19937 random(3);
    for (int step = 0; step < 2000; ++step)
    {
        // Two steps in three insert, so the array hovers around the inline limit of 3 early on and
        // then grows to several hundred elements.
        if (model.empty() || random() % 3 != 0)
        {
            // The index may equal the size, which appends.
            const uint32_t at = uint32_t(random() % (model.size() + 1));
            ASSERT_TRUE(s.insert(at, step));
            model.insert(model.begin() + at, step);
        }
        else
        {
            const uint32_t at = uint32_t(random() % model.size());
            s.remove(at);
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(model.size(), s.nb_elem());
        // The whole array is compared after every step, so a misplaced shift between the two parts
        // shows at the step that caused it.
        for (uint32_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(model[i], std::as_const(s)[i]) << "step " << step << " index " << i;
    }
}
