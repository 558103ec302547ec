// Zub::Text::FoldedTextEnumerator: without folds its blocks are the base's; with folds a
// placeholder reads as one block from its start, unfolded stretches read as the base's
// blocks cut at the folds, the end reads empty, code units of a UTF-16 text, a missing
// provider, the aligning answer, and bounded reads (get_data_at_position and the aligned
// view over it) agreeing with the block reading in UTF-8 and UTF-16.
#include "Zub/zublib/text/FoldedTextEnumerator.h"

#include "Zub/zublib/text/FoldedPositions.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/text/FoldedTextTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace
{

using fold_test::digits;
using fold_test::FoldedFixture;
using fold_test::read_all;
using fold_test::ULL;
using vindle_test::bytes_of;

struct Block
{
    std::string bytes;
    std::uint32_t offset;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Block& b)
{
    return out << "\"" << b.bytes << "\" @" << b.offset;
}

Block block_at(ZubTextEnumerator& text, ULL position)
{
    ZubDescStr block;
    std::uint32_t offset = 0;
    text.get_block_containing_position(position, block, offset);
    return {bytes_of(block), offset};
}

TEST(FoldedTextEnumerator, WithoutFoldsBlocksAreTheBase)
{
    FoldedFixture f(digits(6000));
    EXPECT_EQ(f.folded->get_length(), 6000u);
    EXPECT_EQ(f.folded->get_encoding(), ZubEnc::utf8);
    for (ULL position : {0ull, 1ull, 2047ull, 2048ull, 5000ull, 5999ull})
        EXPECT_EQ(block_at(*f.folded, position), block_at(*f.editor, position)) << position;
    EXPECT_EQ(read_all(*f.folded), digits(6000));
}

TEST(FoldedTextEnumerator, PlaceholdersAndStretchesBetweenFolds)
{
    FoldedFixture f(digits(6000));
    f.folds.add_fold({10, 20}, 3, 5);
    f.folds.add_fold({1000, 3000}, 2, 0);
    const std::string text = digits(6000);
    ASSERT_EQ(f.folded->get_length(), 6000u - 10 + 3 - 2000 + 2);

    struct Case
    {
        ULL position;
        Block expected;
    };
    const Case cases[] = {
        {9, {text.substr(0, 10), 9}},               // just before the placeholder
        {10, {"###", 0}},                           // the placeholder's start
        {12, {"###", 2}},                           //
        {13, {text.substr(20, 980), 0}},            // its end: full position 20
        {992, {text.substr(20, 980), 979}},         // last unit before the second fold
        {993, {"##", 0}},                           //
        {995, {text.substr(3000, 4096 - 3000), 0}}, // full 3000, cut at the base's block
        {995 + 1096, {text.substr(4096, 1904), 0}}, // the next base block
        {3995, {"", 0}},                            // the end
        {9999, {"", 0}},                            // past the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(block_at(*f.folded, c.position), c.expected) << c.position;
    EXPECT_EQ(read_all(*f.folded),
              text.substr(0, 10) + "###" + text.substr(20, 980) + "##" + text.substr(3000));
}

TEST(FoldedTextEnumerator, CountsCodeUnitsOfTheBaseEncoding)
{
    ZubSmartPtr<Zub::GapBufferTextEditor> editor(new Zub::GapBufferTextEditor(ZubEnc::utf16_le));
    editor->set_text(vindle_test::utf8("a\xc3\xa9"
                                       "bc\xf0\x9f\x98\x80"
                                       "de")); // a é b c 😀 d e
    Zub::Text::FoldedPositions folds;
    fold_test::HashProvider provider;
    folds.set_placeholder_provider(&provider);
    folds.set_full_length(editor->get_length());
    ASSERT_EQ(folds.get_full_length(), 8u);
    folds.add_fold({4, 6}, 1, 0); // the surrogate pair
    ZubSmartPtr<Zub::Text::FoldedTextEnumerator> folded(new Zub::Text::FoldedTextEnumerator(
        ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), &folds, 1));
    EXPECT_EQ(folded->get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(folded->get_length(), 7u);
    ZubDescStr all = folded->get_text(0, folded->get_length());
    EXPECT_EQ(all.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(vindle_test::utf8_of(all), "a\xc3\xa9"
                                         "bc#de");
}

TEST(FoldedTextEnumerator, WithoutProviderPlaceholdersReadEmpty)
{
    FoldedFixture f(digits(100), false);
    f.folds.add_fold({10, 20}, 0, 0);
    f.folds.add_fold({50, 60}, 0, 0);
    EXPECT_EQ(f.folded->get_length(), 80u);
    EXPECT_EQ(read_all(*f.folded),
              digits(100).substr(0, 10) + digits(100).substr(20, 30) + digits(100).substr(60));
}

TEST(FoldedTextEnumerator, AligningOnlyWhenAskedAndTheBaseAligns)
{
    Zub::Text::FoldedPositions folds;
    ZubSmartPtr<ZubTextEnumerator> aligning(new ZubDescStrTextEnumerator(vindle_test::utf8("abc")));
    ZubSmartPtr<Zub::GapBufferTextEditor> editor(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    ZubSmartPtr<ZubTextEnumerator> plain(editor.pointer());
    ASSERT_TRUE(aligning->is_aligning());
    ASSERT_FALSE(plain->is_aligning());
    EXPECT_TRUE(Zub::Text::FoldedTextEnumerator(aligning, &folds, 1).is_aligning());
    EXPECT_FALSE(Zub::Text::FoldedTextEnumerator(aligning, &folds, 0).is_aligning());
    EXPECT_FALSE(Zub::Text::FoldedTextEnumerator(plain, &folds, 1).is_aligning());
}

// Reads that cross folds, placeholders, the end and the aligned view's window edges give
// the units the block reading gives, in code units of a UTF-8 and a UTF-16 text whose
// characters take 1 to 4 bytes.
TEST(FoldedTextEnumerator, BoundedReadsMatchTheBlockReading)
{
    const std::string pattern = "ab\xc3\xa9\xf0\x9f\x98\x80\n"; // a b é 😀 newline
    std::string text;
    for (int i = 0; i < 8000; ++i)
        text += pattern;
    for (EEncoding encoding : {ZubEnc::utf8, ZubEnc::utf16_le})
    {
        SCOPED_TRACE(encoding == ZubEnc::utf8 ? "utf8" : "utf16");
        ZubSmartPtr<Zub::GapBufferTextEditor> editor(new Zub::GapBufferTextEditor(encoding));
        editor->set_text(vindle_test::utf8(text));
        const ULL p = editor->get_length() / 8000; // units per pattern
        Zub::Text::FoldedPositions folds;
        fold_test::HashProvider provider;
        folds.set_placeholder_provider(&provider);
        folds.set_text_editor(editor.pointer());
        folds.set_full_length(editor->get_length());
        folds.add_fold({3 * p, 5 * p}, 3, 0);
        folds.add_fold({2000 * p, 2010 * p}, 2, 0);
        folds.add_fold({5000 * p, 5001 * p}, 0, 0);
        ZubSmartPtr<Zub::Text::FoldedTextEnumerator> folded(new Zub::Text::FoldedTextEnumerator(
            ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), &folds, 1));
        const ULL length = folded->get_length();
        const std::uint32_t unit = encoding == ZubEnc::utf8 ? 1 : 2;

        struct Case
        {
            ULL position;
            std::uint32_t count;
        };
        const Case cases[] = {
            {0, std::uint32_t(length)}, // everything
            {3 * p - 1, 5},             // into the first placeholder
            {3 * p + 1, 4},             // from inside it into the next stretch
            {1000, 0x4000},             // a window's worth inside one stretch
            {1990 * p, 0x4000},         // over the second fold
            {length - 3, 100},          // cut at the end
            {length, 5},                // at the end: nothing
            {length + 7, 5},            // past it: nothing
            {17, 0},                    // no units asked
        };
        for (const Case& c : cases)
        {
            std::string fast(std::size_t(c.count) * unit, '\0');
            std::string slow(fast.size(), '\0');
            std::uint32_t fast_read = 99, slow_read = 99;
            folded->get_data_at_position(c.position, fast.data(), c.count, fast_read);
            folded->ZubTextEnumerator::get_data_at_position(c.position, slow.data(), c.count,
                                                            slow_read);
            EXPECT_EQ(fast_read, slow_read) << c.position << " " << c.count;
            EXPECT_EQ(fast.substr(0, fast_read * unit), slow.substr(0, slow_read * unit))
                << c.position << " " << c.count;
        }
        // The aligned view reads through get_data_at_position in windows whose edges fall
        // inside characters.
        ZubSmartPtr<ZubTextEnumerator> aligned = folded->get_aligning_enumerator();
        ASSERT_NE(aligned.pointer(), static_cast<ZubTextEnumerator*>(folded.pointer()));
        EXPECT_EQ(vindle_test::utf8_of(aligned->get_text(0, length)),
                  vindle_test::utf8_of(folded->get_text(0, length)));
        EXPECT_EQ(vindle_test::utf8_of(folded->get_text(0, length)),
                  text.substr(0, 3 * 9) + "###" + text.substr(5 * 9, 1995 * 9) + "##" +
                      text.substr(2010 * 9, 2990 * 9) + text.substr(5001 * 9));
    }
}

TEST(FoldedTextEnumerator, BoundedReadStopsAtAPlaceholderWithoutProvider)
{
    FoldedFixture f(digits(100), false);
    f.folds.add_fold({10, 20}, 2, 0); // reads empty: the text stops there
    char buffer[50] = {};
    std::uint32_t read = 99;
    f.folded->get_data_at_position(5, buffer, 50, read);
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(std::string(buffer, read), "56789");
    f.folded->get_data_at_position(12, buffer, 50, read);
    EXPECT_EQ(std::string(buffer, read), digits(100).substr(20, 50));
}

} // namespace
