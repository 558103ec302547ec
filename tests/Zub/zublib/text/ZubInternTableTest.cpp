// Interned strings: one copy per text across encodings and threads, stable addresses,
// packed and unpacked copies.
#include "Zub/zublib/text/ZubInternTable.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/Utf8Text.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

TEST(InternTableTest, EqualTextsShareOneCopy)
{
    ZubInternTable table(ZubEnc::utf8, 100);
    const std::string text = "d\xC3\xA9j\xC3\xA0";
    const ZubDescStr* a = table.intern(u8(text));
    const ZubDescStr* b = table.intern(u8(text).converted(ZubEnc::utf16_le, true));
    const ZubDescStr* c = table.intern(u8(text), false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a->get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(utf8_text(*a), text);
    // US-ASCII is retagged; an untagged empty text becomes the table's empty text.
    EXPECT_EQ(table.intern(ZubDescStr("id", 2, ZubEnc::us_ascii)), table.intern(u8("id")));
    EXPECT_EQ(table.intern(ZubDescStr()), table.intern(u8("")));
    EXPECT_NE(table.intern(u8("id")), table.intern(u8("Id")));
    EXPECT_EQ(table.count(), 4);
}

TEST(InternTableTest, SequenceNumbersFollowTheFirstInterning)
{
    ZubInternTable table(ZubEnc::utf8, 100);
    std::uint64_t first = 0, second = 0, again = 0, converted = 0;
    const ZubDescStr* zeta = table.intern(u8("zeta"), true, &first);
    table.intern(u8("alpha"), false, &second);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    // Interning again, in any encoding, gives the number of the first interning.
    EXPECT_EQ(table.intern(u8("zeta"), true, &again), zeta);
    EXPECT_EQ(again, 1u);
    table.intern(u8("alpha").converted(ZubEnc::utf16_le, true), true, &converted);
    EXPECT_EQ(converted, 2u);
    std::uint64_t third = 0;
    table.intern(u8("Alpha"), true, &third);
    EXPECT_EQ(third, 3u);
    table.intern(u8("beta"));
    EXPECT_EQ(table.intern(u8("beta"), true, &third), table.intern(u8("beta")));
    EXPECT_EQ(third, 4u);
}

// A table sized for a few texts grows: texts handed out keep their addresses and numbers.
TEST(InternTableTest, GrowingKeepsAddressesAndNumbers)
{
    ZubInternTable table(ZubEnc::utf8, 10);
    std::vector<const ZubDescStr*> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back(table.intern(u8("text" + std::to_string(i))));
    for (int i = 0; i < 5000; ++i)
    {
        std::uint64_t number = 0;
        ASSERT_EQ(table.intern(u8("text" + std::to_string(i)), true, &number),
                  texts[std::size_t(i)]);
        ASSERT_EQ(number, std::uint64_t(i) + 1);
        ASSERT_EQ(utf8_text(*texts[std::size_t(i)]), "text" + std::to_string(i));
    }
    EXPECT_EQ(table.count(), 5000);
}

TEST(InternTableTest, CopiesOutliveTheCallersText)
{
    ZubInternTable table(ZubEnc::utf8, 100);
    char borrowed[] = "borrowed text";
    ZubDescStr view;
    view.set_static(borrowed, sizeof borrowed - 1, ZubEnc::utf8);
    const ZubDescStr* unpacked = table.intern(view, false);
    ZubDescStr other;
    char second[] = "second text";
    other.set_static(second, sizeof second - 1, ZubEnc::utf8);
    const ZubDescStr* packed = table.intern(other, true);
    borrowed[0] = 'X';
    second[0] = 'X';
    EXPECT_EQ(utf8_text(*unpacked), "borrowed text");
    EXPECT_EQ(utf8_text(*packed), "second text");

    // Packed texts are zero-terminated in the pool; a text larger than a block keeps its
    // own buffer.
    EXPECT_EQ(packed->get_data()[packed->get_byte_length()], 0);
    const std::string large(2000, 'L');
    const ZubDescStr* big = table.intern(u8(large), true);
    EXPECT_EQ(utf8_text(*big), large);
    EXPECT_NE(big->get_block(), packed->get_block());
}

TEST(InternTableTest, ThreadsGetOnePointerPerText)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 1000;
    ZubInternTable table(ZubEnc::utf8, kTexts);
    std::vector<std::vector<const ZubDescStr*>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                ++ready;
                while (ready < kThreads)
                    std::this_thread::yield();
                std::vector<const ZubDescStr*>& mine = seen[t];
                mine.resize(kTexts);
                // Each thread walks the texts from a different start, half of them in
                // UTF-16, packed or not.
                for (int k = 0; k < kTexts; ++k)
                {
                    const int i = (k + t * 125) % kTexts;
                    ZubDescStr text = u8("identifier_" + std::to_string(i));
                    if ((i + t) % 2)
                        text = text.converted(ZubEnc::utf16_le, true);
                    mine[i] = table.intern(text, (i + t) % 3 != 0);
                }
                ZubError::release_thread_state();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(table.count(), kTexts);
    for (int i = 0; i < kTexts; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]) << i;
        EXPECT_EQ(utf8_text(*seen[0][i]), "identifier_" + std::to_string(i));
    }
    // Later texts do not move earlier ones.
    const ZubDescStr* first = seen[0][0];
    for (int i = 0; i < 5000; ++i)
        table.intern(u8("more_" + std::to_string(i)));
    EXPECT_EQ(table.intern(u8("identifier_0")), first);
    EXPECT_EQ(utf8_text(*first), "identifier_0");
}

} // namespace
