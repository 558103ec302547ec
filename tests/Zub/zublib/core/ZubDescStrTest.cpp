// Tests of ZubDesc and ZubDescStr storage, borrowing, substrings, conversion and hashing,
// with glibc iconv and a python3 model of the hash as peers.
#include "Zub/zublib/core/ZubDescStr.h"

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/string.h>

namespace
{
using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::TempFile;
using vindle_test::Thrown;
using vindle_test::thrown_by;
using vindle_test::utf8_of;

// glibc iconv's output for `bytes`, as lower-case hex ("" when it refuses).
std::string iconv_hex(const std::string& bytes, const char* from, const char* to)
{
    TempFile input(bytes);
    int status = 0;
    // The -An option drops od's offsets, and -v stops it from folding repeated 16-byte rows into a
    // single "*", which would lose bytes of the dump. The pipeline ends with od, so its status is
    // od's, and a refusal by iconv shows in the output alone.
    const std::string dump =
        vindle_test::run_command(std::string("iconv -f ") + from + " -t " + to + " < " +
                                     input.path + " 2>/dev/null | od -An -tx1 -v",
                                 &status);
    std::string out;
    // od sets its byte pairs apart with spaces and line ends. Keeping just the hex digits turns "
    // 61 00" into "6100", the form hex_of output is compared with.
    for (char c : dump)
    {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            out += c;
    }
    return out;
}
} // namespace

// ---- Sharing, copy-on-write and borrowing ------------------------------------------------

TEST(ZubDescStrStorage, AppendingToACopyLeavesTheOriginalAndItsBlock)
{
    ZubDescStr a("hello", ZUB_STR_END, ZubEnc::utf8);
    const ZubDesc::Block* block = a.get_block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(a.get_ref_count(), 1);

    // Copying takes a second reference to the block and moves no bytes, so both strings report the
    // same address and a count of 2.
    ZubDescStr b(a);
    EXPECT_EQ(b.get_block(), block);
    EXPECT_EQ(a.get_ref_count(), 2);

    // The block has two owners here, so the append has to build the longer text in a block of its
    // own. Writing in place would change what a reads. Once b has left, each block is back to one
    // owner.
    ASSERT_TRUE(b.concatc_raw(" world", ZUB_STR_END, ZubEnc::utf8));
    EXPECT_EQ(bytes_of(b), "hello world");
    EXPECT_EQ(bytes_of(a), "hello");
    EXPECT_EQ(a.get_block(), block);
    EXPECT_NE(b.get_block(), block);
    EXPECT_EQ(a.get_ref_count(), 1);
    EXPECT_EQ(b.get_ref_count(), 1);

    // Assignment shares; self-assignment keeps the count.
    b = a;
    b = b;
    EXPECT_EQ(a.get_ref_count(), 2);
    // Emptying gives up b's reference and leaves the shared bytes alone, because a still reads
    // them.
    b.empty();
    EXPECT_EQ(a.get_ref_count(), 1);
}

// Threads copy, read, detach and drop strings sharing one block, and resolve the same
// number tag to its table at once; the count ends where it started.
TEST(ZubDescStrStorage, SharedBlocksAcrossThreads)
{
    const ZubDescStr source("shared text", ZUB_STR_END, ZubEnc::utf8);
    // The length is passed as 4 bytes because the text holds zero bytes. Under the UTF-16LE tag it
    // is the two units "ab".
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>("a\0b\0"), 4, ZubEnc::utf16_le);
    std::vector<std::thread> threads;
    // The workers just count mismatches, and the main thread checks the total after the joins.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
    {
        // The lambda captures by reference, so text, source and wrong have to outlive the threads.
        // The joins below ensure that.
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // Copying raises the count of text's block from four threads at once, and
                    // get_table is called on the same const object. Both therefore have to work
                    // without a lock held by the caller.
                    ZubDescStr copy(text);
                    if (copy.get_unit_size() != 2 || copy.get_length() != 2 ||
                        text.get_table()->encoding != ZubEnc::utf16_le)
                        ++wrong;
                    ZubDescStr part;
                    // part is the last unit, "b", and lies in the block that copy uses. The append
                    // that follows must move copy elsewhere and leave part's bytes as they were.
                    // Its 2 is a length in bytes, one UTF-16 unit, which brings copy to 3 units.
                    part.assign_right(copy, 1);
                    if (!copy.concatc_raw("c\0", 2, ZubEnc::utf16_le) || copy.get_length() != 3 ||
                        part.get_data()[0] != 'b')
                        ++wrong;
                    // other first takes a reference to source's block, then drops it when it is
                    // assigned copy's. This makes the threads contend on the count of source as
                    // well as on that of text.
                    ZubDescStr other(source);
                    other = copy;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Every string made in the loops is gone by now, so one lost increment or decrement would
    // leave a count other than 1.
    EXPECT_EQ(text.get_ref_count(), 1);
    EXPECT_EQ(source.get_ref_count(), 1);
    EXPECT_EQ(bytes_of(text), std::string("a\0b\0", 4));
}

// An empty string has no block and so no place for a terminator. c_str has to create one, and the
// single zero byte is rounded up to 8. Neither the length nor the tag changes, since the zero is
// not part of the text.
TEST(ZubDescStrStorage, CStrOfAnEmptyStringAllocatesAnEightByteBlock)
{
    ZubDescStr s;
    EXPECT_EQ(s.get_block(), nullptr);
    const char* p = s.c_str();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, '\0');
    EXPECT_EQ(s.get_capacity(), 8u);
    EXPECT_EQ(s.get_byte_length(), 0u);
    EXPECT_EQ(s.get_encoding(), ZubEnc::unknown);
}

TEST(ZubDescStrStorage, SubstringsOfALiteralKeepItsZeroCountOnlyAtItsEnd)
{
    static const char literal[] = "hello";
    ZubDescStr s;
    // The zero count records how many zero bytes are known to follow the text. With a count of 1,
    // c_str can hand out the literal itself.
    s = zub_static_str(literal);
    EXPECT_TRUE(s.is_borrowed());
    EXPECT_EQ(s.get_zero_count(), 1u);
    EXPECT_EQ(s.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(s.c_str(), literal); // borrowed in place, no copy

    ZubDescStr tail;
    // "llo" ends where the literal ends, so the known zero still follows it. The count is carried
    // over and no block is needed.
    tail.assign_from(s, 2);
    EXPECT_TRUE(tail.is_borrowed());
    EXPECT_EQ(tail.get_zero_count(), 1u);
    EXPECT_EQ(tail.c_str(), literal + 2);
    EXPECT_EQ(tail.get_block(), nullptr);

    ZubDescStr inner;
    // "el" is followed by the second 'l', not by a zero, so the count drops to 0. The literal
    // cannot be written to, so c_str copies the two bytes into an owned block and terminates them
    // there.
    inner.assign_mid(s, 1, 2);
    EXPECT_TRUE(inner.is_borrowed());
    EXPECT_EQ(inner.get_zero_count(), 0u);
    const char* p = inner.c_str();
    EXPECT_NE(p, literal + 1);
    EXPECT_STREQ(p, "el");
    EXPECT_FALSE(inner.is_borrowed());
    EXPECT_EQ(std::string(literal), "hello"); // the literal is never written
}

TEST(ZubDescStrStorage, TerminateExaminesTheBytesAfterTheText)
{
    ZubDescStr s("abcdef", ZUB_STR_END, ZubEnc::utf8);
    // A prefix sharing the block is followed by 'd': c_str must copy, not write the block.
    ZubDescStr prefix;
    // A zero written at index 3 of the shared block would turn s into "abc", a zero and "ef". The
    // prefix therefore has to leave the block before it is terminated, which also brings the count
    // of s back to 1.
    prefix.assign_left(s, 3);
    EXPECT_EQ(prefix.get_block(), s.get_block());
    EXPECT_STREQ(prefix.c_str(), "abc");
    EXPECT_NE(prefix.get_block(), s.get_block());
    EXPECT_EQ(bytes_of(s), "abcdef");
    EXPECT_EQ(s.get_ref_count(), 1);

    // Once the zero is there, a copy sharing the block finds it without allocating.
    const char* p = s.c_str();
    ZubDescStr copy(s);
    EXPECT_EQ(copy.c_str(), p);
    EXPECT_EQ(copy.get_block(), s.get_block());

    // A borrowed text with two known zeros satisfies terminate(2); terminate(3) copies.
    static const char two_zeros[] = "xy\0";
    ZubDesc d;
    // The array holds 'x', 'y', the written zero and the implicit one: two bytes of text and two
    // known zeros.
    d.set_static(two_zeros, 2, 2);
    ASSERT_TRUE(d.terminate(2));
    EXPECT_TRUE(d.is_borrowed());
    ASSERT_TRUE(d.terminate(3));
    EXPECT_FALSE(d.is_borrowed());
    EXPECT_EQ(d.get_byte_length(), 2u);
    // Three zeros follow the two text bytes in the new block, while the byte length stays 2.
    EXPECT_EQ(std::memcmp(d.get_data(), "xy\0\0\0", 5), 0);
}

// Each case prepares a descriptor, reserves, and then checks the capacity, whether the block is
// still the same one, and that the text survived. Requests round up to a multiple of 8, so 13
// gives 16 and 9 gives 16. Borrowed bytes are copied even for a request of 0, because the caller
// is about to write.
TEST(ZubDescStrStorage, ReserveRoundsToEightAndAlwaysDetaches)
{
    struct Case
    {
        const char* name;
        std::function<void(ZubDesc&)> prepare;
        std::uint32_t request;
        std::uint32_t capacity; // expected after reserve
        // True when the block address is unchanged by the call. That includes the empty case,
        // where it is null before and after.
        bool same_block;
    };
    static const char literal[] = "borrowed";
    const Case cases[] = {
        {"empty, 0 bytes: nothing", [](ZubDesc&) {}, 0, 0, true},
        {"empty, 13 bytes", [](ZubDesc&) {}, 13, 16, false},
        {"borrowed, 0 bytes: copied", [](ZubDesc& d) { d.set_static(literal, 8, 1); }, 0, 8, false},
        {"owned unshared with room: in place", [](ZubDesc& d) { d.append("abc", 3); }, 5, 8, true},
        // The bytes move with their header to a larger block.
        {"owned unshared, grown: no doubling", [](ZubDesc& d) { d.append("abc", 3); }, 9, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubDesc d;
        c.prepare(d);
        const std::string before = d.get_byte_length() ? bytes_of(d) : std::string();
        const ZubDesc::Block* block = d.get_block();
        ASSERT_TRUE(d.reserve(c.request));
        EXPECT_EQ(d.get_capacity(), c.capacity);
        EXPECT_EQ(d.get_block() == block, c.same_block);
        EXPECT_EQ(d.get_byte_length() ? bytes_of(d) : std::string(), before);
    }

    // Shared: the reserving copy detaches even when the block has room.
    ZubDesc a;
    ASSERT_TRUE(a.append("abc", 3));
    ZubDesc b(a);
    // "abc" already sits in an 8-byte block with room to spare, so it is the sharing that forces
    // the copy here, not the size.
    ASSERT_TRUE(b.reserve(1));
    EXPECT_NE(b.get_block(), a.get_block());
    EXPECT_EQ(a.get_ref_count(), 1);
    EXPECT_EQ(bytes_of(b), "abc");

    // ZubDescStr::reserve counts units and two spare ones; an empty string adopts the tag.
    ZubDescStr s16;
    ASSERT_TRUE(s16.reserve(5, ZubEnc::utf16_le));
    EXPECT_EQ(s16.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(s16.get_capacity(), 16u); // (5 + 2) x 2 = 14 -> 16
    ZubDescStr s32;
    // Wide units take 4 bytes, so (10 + 2) x 4 = 48, which is already a multiple of 8.
    ASSERT_TRUE(s32.reserve(10, ZubEnc::wide));
    EXPECT_EQ(s32.get_capacity(), 48u);
    ZubDescStr s8("abcd", ZUB_STR_END, ZubEnc::utf8);
    // The unit size comes from the encoding passed in, not from the string's own tag: 10 wide
    // units add 40 bytes to the 4 held, and 44 rounds up to 48. No spare units are added as in
    // reserve, since two more would make 52 and round to 56.
    ASSERT_TRUE(s8.reserve_more(10, ZubEnc::wide)); // non-empty keeps its tag
    EXPECT_EQ(s8.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(s8.get_capacity(), 48u); // 4 + 40 -> 48
}

TEST(ZubDescStrStorage, GetBufferAdoptAppendAndSubranges)
{
    ZubDesc d;
    EXPECT_EQ(d.get_buffer(0, 0), nullptr);
    // The arguments are a byte offset and a size. Asking for bytes 2 to 4 of an empty descriptor
    // extends the length to 5 and leaves bytes 0 and 1 for the caller to fill, as the next call
    // does.
    std::uint8_t* p = d.get_buffer(2, 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(d.get_byte_length(), 5u);
    // This range lies inside the present length and the block has one owner, so nothing moves and
    // p can still be written through afterwards.
    std::memcpy(d.get_buffer(0, 2), "ab", 2);
    std::memcpy(p, "cde", 3);
    EXPECT_EQ(bytes_of(d), "abcde");
    EXPECT_EQ(d.get_buffer(1, 1), d.get_data() + 1); // inside: length unchanged
    EXPECT_EQ(d.get_byte_length(), 5u);

    // Appending a range of itself, and the whole of itself.
    ASSERT_TRUE(d.append(d, 1, 2));
    EXPECT_EQ(bytes_of(d), "abcdebc");
    // Source and target are the same descriptor. The append must take the 7 bytes as they were at
    // the start, even if it moves the text to a larger block, and so ends with 14.
    ASSERT_TRUE(d.append(d));
    EXPECT_EQ(bytes_of(d), "abcdebcabcdebc");
    ASSERT_TRUE(d.append(d.get_data(), 1));
    EXPECT_EQ(bytes_of(d), "abcdebcabcdebca");

    // assign_sub onto itself, is_within and its offset.
    ZubDesc whole(d);
    d.assign_sub(d, 2, 3);
    EXPECT_EQ(bytes_of(d), "cde");
    // The odd starting value shows whether is_within really wrote the offset.
    std::uint32_t offset = 99;
    // d still points into the block of whole, two bytes from its start, so the offset is 2. The
    // reverse fails because 15 bytes cannot lie within 3.
    EXPECT_TRUE(d.is_within(whole, &offset));
    EXPECT_EQ(offset, 2u);
    EXPECT_FALSE(whole.is_within(d));
    EXPECT_EQ(whole.get_ref_count(), 2);

    // adopt: an unshared block of an adopted array keeps its header; a shared one is left
    // to its other owner.
    auto* bytes = new std::uint8_t[4]{'w', 'x', 'y', 'z'};
    ZubDesc solo;
    ASSERT_TRUE(solo.append("q", 1));
    // The array passes to solo, and the test does not delete it. A capacity of 0 means the length
    // given, here 4, and an adopted capacity is not rounded up to 8.
    ASSERT_TRUE(solo.adopt(bytes, 4, 0));
    EXPECT_EQ(solo.get_capacity(), 4u);
    EXPECT_EQ(bytes_of(solo), "wxyz");
    const ZubDesc::Block* header = solo.get_block();
    // solo is the single owner of an adopted block, so the header stays at its address while the
    // array and the capacity are replaced. The capacity of 3 counts the zero after "uv".
    ASSERT_TRUE(solo.adopt(new std::uint8_t[3]{'u', 'v', 0}, 2, 3));
    EXPECT_EQ(solo.get_block(), header);
    EXPECT_EQ(solo.get_capacity(), 3u);
    EXPECT_EQ(bytes_of(solo), "uv");
    // d still shares its block with whole. Replacing the array inside that header would change
    // whole too, so d takes a new header and the old count falls to 1.
    ASSERT_TRUE(d.adopt(new std::uint8_t[8]{'1', '2'}, 2, 8));
    EXPECT_NE(d.get_block(), whole.get_block());
    EXPECT_EQ(whole.get_ref_count(), 1);
    EXPECT_EQ(bytes_of(d), "12");
    // Adopting null releases the block and leaves an empty descriptor without one.
    ASSERT_TRUE(d.adopt(nullptr, 0, 0));
    EXPECT_EQ(d.get_block(), nullptr);
    EXPECT_TRUE(d.is_empty());
}

// ---- Construction ------------------------------------------------------------------------

TEST(ZubDescStrConstruction, TagsAndBytesOfEachConstructor)
{
    const std::uint8_t raw[] = {'h', 'i', 0};
    const char16_t utf16[] = u"ab";
    struct Case
    {
        const char* name;
        ZubDescStr value;
        EEncoding tag;
        std::string bytes;
    };
    // Lengths are bytes for the char and byte forms and units for wchar_t, so one wide unit gives
    // 4 bytes. Measuring stops at a zero of the encoding's unit size: u"ab" is not cut at the zero
    // byte that follows 'a', but ends at the two-byte zero, which gives 4 bytes. The char form
    // replaces the unknown tag with 1252, and the byte form keeps it.
    const Case cases[] = {
        {"bytes, 0xFFFF -> 1252", ZubDescStr("hi", 2, ZubEnc::unknown), 1252, "hi"},
        {"bytes, measured, default tag", ZubDescStr("hi"), 1252, "hi"},
        {"bytes, tag kept", ZubDescStr("hi", ZUB_STR_END, ZubEnc::utf8), 65001, "hi"},
        {"second form keeps 0xFFFF", ZubDescStr(raw, 2, ZubEnc::unknown), 0xFFFF, "hi"},
        {"second form, measured", ZubDescStr(raw, ZUB_STR_END, ZubEnc::us_ascii), 20127, "hi"},
        {"UTF-16 measured in units",
         ZubDescStr(reinterpret_cast<const char*>(utf16), ZUB_STR_END, ZubEnc::utf16_le), 65563,
         std::string("a\0b\0", 4)},
        {"wide", ZubDescStr(L"ab"), 65565, std::string("a\0\0\0b\0\0\0", 8)},
        {"wide, 1 unit", ZubDescStr(L"ab", 1), 65565, std::string("a\0\0\0", 4)},
        {"wide, null", ZubDescStr(static_cast<const wchar_t*>(nullptr)), 65565, ""},
        {"wxString -> UTF-8", ZubDescStr(wxString::FromUTF8("\xC3\xA9t\xC3\xA9")), 65001,
         "\xC3\xA9t\xC3\xA9"},
        {"wxString, tag as given", ZubDescStr(wxString("abc"), ZubEnc::us_ascii), 20127, "abc"},
        {"default", ZubDescStr(), 0xFFFF, ""},
        {"encoding only", ZubDescStr(ZubEnc::utf16_be), 65564, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.get_encoding(), c.tag);
        EXPECT_EQ(c.value.is_empty() ? std::string() : bytes_of(c.value), c.bytes);
        if (!c.value.is_empty())
        {
            // The constructors copy their input, unlike set_static and attach, so the source may
            // go away afterwards.
            EXPECT_FALSE(c.value.is_borrowed());
        }
    }
}

TEST(ZubDescStrConstruction, WideTextWithAnotherEncodingRaises1003)
{
    const Thrown ctor = thrown_by([] { ZubDescStr s(L"x", 1, ZubEnc::utf8); });
    EXPECT_EQ(ctor.code, 1003);
    EXPECT_EQ(ctor.message, "wchar version of ZubDescStr accepts only unicode encoding");

    ZubDescStr s;
    const Thrown attach = thrown_by([&] { s.attach(L"x", 1, ZubEnc::utf8); });
    EXPECT_EQ(attach.code, 1003);
    EXPECT_EQ(attach.message, "in ZubDescStr::attach, encoding inconsistent");

    static const wchar_t wide[] = L"wide";
    // With an unknown encoding, attach gives the text the wide tag instead of raising. The array
    // is static because s points straight at it. The length is measured in units, 4 for "wide",
    // but the terminator found that way is not entered in the zero count.
    s.attach(wide, ZUB_STR_END, ZubEnc::unknown);
    EXPECT_TRUE(s.is_borrowed());
    EXPECT_EQ(s.get_data(), reinterpret_cast<const std::uint8_t*>(wide));
    EXPECT_EQ(s.get_encoding(), ZubEnc::wide);
    EXPECT_EQ(s.get_length(), 4u);
    EXPECT_EQ(s.get_zero_count(), 0u);
}

TEST(ZubDescStrConstruction, BorrowingAndRawAppending)
{
    static const char text[] = "literal";
    ZubDescStr s;
    s.set_static(text, ZUB_STR_END, ZubEnc::us_ascii);
    EXPECT_TRUE(s.is_borrowed());
    EXPECT_EQ(s.get_byte_length(), 7u);
    // Measuring the text finds its terminator, yet the zero count stays 0. That differs from
    // zub_static_str above, where the count is 1.
    EXPECT_EQ(s.get_zero_count(), 0u);
    EXPECT_EQ(s.get_encoding(), ZubEnc::us_ascii);

    // The wxString is a temporary that dies at the end of this statement, so the UTF-8 bytes read
    // below cannot belong to it.
    s.attach_wx(wxString::FromUTF8("\xE2\x82\xAC"));
    EXPECT_EQ(s.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(bytes_of(s), "\xE2\x82\xAC");
    s.attach_wx(wxString("x"), ZubEnc::us_ascii);
    EXPECT_EQ(s.get_encoding(), ZubEnc::us_ascii);

    // concatc_raw: an empty string adopts the tag; -1 measures in units of that encoding;
    // count repeats; one spare unit is reserved.
    ZubDescStr r;
    const char16_t ab[] = u"ab";
    // Two units taken three times make 6 units or 12 bytes, and the spare unit brings the space
    // needed to at least 14.
    ASSERT_TRUE(r.concatc_raw(ab, ZUB_STR_END, ZubEnc::utf16_le, 3));
    EXPECT_EQ(r.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(r.get_length(), 6u);
    EXPECT_GE(r.get_capacity(), 14u);
    EXPECT_EQ(bytes_of(r), std::string("a\0b\0a\0b\0a\0b\0", 12));
    ASSERT_TRUE(r.concatc_raw("xyz", 3, ZubEnc::utf8, 0)); // nothing: tag kept
    EXPECT_EQ(r.get_encoding(), ZubEnc::utf16_le);

    // set_raw replaces both text and tag, whereas concatc_raw into a non-empty string leaves the
    // tag as it was.
    ASSERT_TRUE(r.set_raw("xyz", 2, ZubEnc::utf8));
    EXPECT_EQ(r.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(bytes_of(r), "xy");
    ASSERT_TRUE(r.concatc_raw(r.get_data(), 2, ZubEnc::utf8, 2)); // from its own block
    EXPECT_EQ(bytes_of(r), "xyxyxy");
}

// ---- Lengths, substrings and the iterator --------------------------------------------------

TEST(ZubDescStrAccess, LengthsInUnitsAndCodePoints)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a é € 😀
    // The four characters take 1 + 2 + 3 + 4 = 10 bytes. A UTF-8 unit is one byte, so get_length
    // gives 10, while get_char_count counts code points and gives 4.
    ZubDescStr s(mixed.data(), mixed.size(), ZubEnc::utf8);
    EXPECT_EQ(s.get_length(), 10u);
    EXPECT_EQ(s.get_char_count(), 4u);
    ZubDescStr u16(s.converted(ZubEnc::utf16_le, true));
    EXPECT_EQ(u16.get_length(), 5u); // the emoji takes a surrogate pair
    EXPECT_EQ(u16.get_char_count(), 4u);
    ZubDescStr u32(s.converted(ZubEnc::wide, true));
    EXPECT_EQ(u32.get_length(), 4u);
    EXPECT_EQ(ZubDescStr().get_char_count(), 0u);
    // A trailing cut character counts as one.
    EXPECT_EQ(ZubDescStr("a\xE2\x82", 3, ZubEnc::utf8).get_char_count(), 2u);
    // So does a UTF-16 unit cut to one byte, which is not read.
    EXPECT_EQ(ZubDescStr("a\0b", 3, ZubEnc::utf16_le).get_char_count(), 2u);

    EXPECT_EQ(ZubDescStr::get_length("abc", ZubEnc::utf8), 3u);
    // The static form counts up to a zero of the encoding's unit size. A byte-wise search would
    // stop right after the 'a' of this text. A null pointer, checked below, counts as length 0.
    EXPECT_EQ(ZubDescStr::get_length(u"abc", ZubEnc::utf16_le), 3u);
    EXPECT_EQ(ZubDescStr::get_length(L"abcd", ZubEnc::wide), 4u);
    EXPECT_EQ(ZubDescStr::get_length(nullptr, ZubEnc::utf8), 0u);
}

TEST(ZubDescStrAccess, SubstringAssignmentsShareBytesAndTakeTheTag)
{
    const char16_t text[] = u"abcdef";
    ZubDescStr src(reinterpret_cast<const std::uint8_t*>(text), 12, ZubEnc::utf16_le);
    // Reads the low byte of each UTF-16LE unit. That is enough here because the text is pure
    // ASCII.
    auto units = [](const ZubDescStr& s)
    {
        std::string out;
        for (std::uint32_t i = 0; i < s.get_byte_length(); i += 2)
            out += static_cast<char>(s.get_data()[i]);
        return out;
    };
    struct Case
    {
        const char* name;
        std::function<void(ZubDescStr&)> assign;
        std::string expected;
    };
    // Positions and counts are in units, not bytes, and the end of a range is exclusive: 2 to 5
    // gives units 2, 3 and 4, "cde". A count that runs past the end is cut, so 9 units from 4 give
    // the last two.
    const Case cases[] = {
        {"mid", [&](ZubDescStr& t) { t.assign_mid(src, 1, 3); }, "bcd"},
        {"mid to end", [&](ZubDescStr& t) { t.assign_mid(src, 4, ZUB_STR_END); }, "ef"},
        {"range", [&](ZubDescStr& t) { t.assign_range(src, 2, 5); }, "cde"},
        {"range to -1", [&](ZubDescStr& t) { t.assign_range(src, 3, ZUB_STR_END); }, "def"},
        {"right", [&](ZubDescStr& t) { t.assign_right(src, 2); }, "ef"},
        {"left", [&](ZubDescStr& t) { t.assign_left(src, 2); }, "ab"},
        {"from", [&](ZubDescStr& t) { t.assign_from(src, 5); }, "f"},
        {"mid, beyond the end: cut", [&](ZubDescStr& t) { t.assign_mid(src, 4, 9); }, "ef"},
        {"left 0: empty, tag taken", [&](ZubDescStr& t) { t.assign_left(src, 0); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target starts with a different tag, so the check below proves that the source's tag
        // was taken, even when the result is empty.
        ZubDescStr target(ZubEnc::utf8);
        c.assign(target);
        EXPECT_EQ(units(target), c.expected);
        EXPECT_EQ(target.get_encoding(), ZubEnc::utf16_le);
        if (!c.expected.empty())
        {
            EXPECT_EQ(target.get_block(), src.get_block());
        }
    }
    EXPECT_EQ(units(src.mid(3)), "def");

    // An empty range keeps the target's own tag.
    ZubDescStr target("x", 1, ZubEnc::utf8);
    target.assign_range(src, 3, 3);
    EXPECT_TRUE(target.is_empty());
    EXPECT_EQ(target.get_encoding(), ZubEnc::utf8);
    // Reversed bounds are treated like equal ones: the target ends up empty and keeps its UTF-8
    // tag, unlike assign_left with 0 above.
    target.assign_range(src, 4, 2);
    EXPECT_EQ(target.get_encoding(), ZubEnc::utf8);

    // Onto itself.
    ZubDescStr self(src);
    // Units 1 to 4 of "abcdef" are "bcde", and the second call then takes the last two of those.
    // Counting from the end of the shared block instead would give "ef".
    self.assign_mid(self, 1, 4);
    self.assign_right(self, 2);
    EXPECT_EQ(units(self), "de");
}

TEST(ZubDescStrAccess, IteratorWalksCodePointsBothWays)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    ZubDescStr s(mixed.data(), mixed.size(), ZubEnc::utf8);
    ZubDescStr::Iterator it(s);
    std::vector<std::uint32_t> forward;
    while (it.get_byte_position() < s.get_byte_length())
    {
        // The postfix step returns the old position, which is where the character is read. The
        // byte positions run 0, 1, 3, 6 and end at 10, the byte length, where the loop stops.
        ZubDescStr::Iterator old = it++;
        forward.push_back(*old);
    }
    EXPECT_EQ(forward, (std::vector<std::uint32_t>{0x61, 0xE9, 0x20AC, 0x1F600}));
    std::vector<std::uint32_t> backward;
    while (it.get_byte_position() > 0)
    {
        // The iterator starts past the last character, so it has to step back before it can be
        // read. It visits bytes 6, 3, 1 and 0, and the returned copy must keep the position it had
        // before the step.
        ZubDescStr::Iterator old = it--;
        EXPECT_NE(old.get_byte_position(), it.get_byte_position());
        backward.push_back(*it);
    }
    EXPECT_EQ(backward, (std::vector<std::uint32_t>{0x1F600, 0x20AC, 0xE9, 0x61}));

    ZubDescStr u16(s.converted(ZubEnc::utf16_le, true));
    // The start is given in units. The first three characters take one unit each, so unit 3 is
    // byte 6, where the surrogate pair begins, and reading there joins both halves into 0x1F600.
    ZubDescStr::Iterator at3(u16, 3);
    EXPECT_EQ(at3.get_byte_position(), 6u);
    EXPECT_EQ(at3.get_unit_position(), 3u);
    EXPECT_EQ(*at3, 0x1F600u);
    // The tag now holds the table, and still reads as the number.
    EXPECT_EQ(u16.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(u16.get_table()->encoding, ZubEnc::utf16_le);
}

// ---- Conversion --------------------------------------------------------------------------

TEST(ZubDescStrConversion, RetagsConversionsAndFailures)
{
    struct Case
    {
        const char* name;
        ZubDescStr value;
        EEncoding target;
        bool strict;
        int code; // -1: any failure code
        EEncoding tag_after;
        std::string hex_after;
        // Tells a retag, which leaves the bytes in their block, from a conversion, which puts new
        // bytes in another. Failures must also leave the block, the bytes and the tag as they
        // were.
        bool same_block;
    };
    // In the UTF-7 case, "+AGE-" is base64 for the unit 0x0061, another 'a', so the result is
    // "aa", 6161. In the ISO-2022-JP case, the bytes 30 21 between the escapes form one character
    // whose UTF-8 is e4ba9c. A plain retag would keep all 8 bytes and show the escapes as text.
    const Case cases[] = {
        {"empty: retag", ZubDescStr(ZubEnc::utf8), ZubEnc::utf16_le, true, 0, 65563, "", true},
        {"same encoding", ZubDescStr("abc", 3, ZubEnc::utf8), ZubEnc::utf8, true, 0, 65001,
         "616263", true},
        {"US-ASCII to 1252: retag", ZubDescStr("abc", 3, ZubEnc::us_ascii), 1252, true, 0, 1252,
         "616263", true},
        {"US-ASCII to UTF-8: retag", ZubDescStr("abc", 3, ZubEnc::us_ascii), ZubEnc::utf8, true, 0,
         65001, "616263", true},
        // Not a retag: a conversion context is asked for, and there is none for this pair.
        {"US-ASCII to EBCDIC 37", ZubDescStr("abc", 3, ZubEnc::us_ascii), 37, true, 1097, 20127,
         "616263", true},
        {"US-ASCII to UTF-16", ZubDescStr("abc", 3, ZubEnc::us_ascii), ZubEnc::utf16_le, true, 0,
         65563, "610062006300", false},
        {"no conversion: 1097", ZubDescStr("abc", 3, ZubEnc::utf8), 12345, true, 1097, 65001,
         "616263", true},
        {"unrepresentable, strict", ZubDescStr("\xC3\xA9", 2, ZubEnc::utf8), ZubEnc::us_ascii, true,
         1098, 65001, "c3a9", true},
        {"invalid input", ZubDescStr("a\xFF", 2, ZubEnc::utf8), ZubEnc::utf16_le, false, -1, 65001,
         "61ff", true},
        // ASCII-only texts between sets holding ASCII as its bytes keep their block.
        {"ASCII in 1252 to UTF-8: retag", ZubDescStr("a\tb\0\n", 5, 1252), ZubEnc::utf8, true, 0,
         65001, "610962000a", true},
        {"ASCII in UTF-8 to ISO-8859-1: retag", ZubDescStr("abc", 3, ZubEnc::utf8), 28591, true, 0,
         28591, "616263", true},
        {"1252 with a letter above ASCII: converted", ZubDescStr("caf\xE9", 4, 1252),
         ZubEnc::utf8, true, 0, 65001, "636166c3a9", false},
        {"UTF-7 is no ASCII set: converted", ZubDescStr("a+AGE-", 6, ZubEnc::utf7), ZubEnc::utf8,
         true, 0, 65001, "6161", false},
        // Escapes switch ISO-2022-JP to JIS X 0208: these ASCII bytes are one kanji.
        {"ISO-2022-JP is no ASCII set: converted", ZubDescStr("\x1B$B0!\x1B(B", 8, 50220),
         ZubEnc::utf8, true, 0, 65001, "e4ba9c", false},
        {"ASCII in UTF-8 to UTF-16: converted", ZubDescStr("ab", 2, ZubEnc::utf8),
         ZubEnc::utf16_le, true, 0, 65563, "61006200", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case keeps its own reference to the old block, so that block stays alive and a new
        // one cannot turn up at the same address. The comparison at the end relies on this.
        ZubDescStr s(c.value);
        const ZubDesc::Block* block = s.get_block();
        const int code = s.convert_to(c.target, c.strict);
        if (c.code < 0)
        {
            EXPECT_GE(code, 1000);
        }
        else
        {
            EXPECT_EQ(code, c.code);
        }
        EXPECT_EQ(s.get_encoding(), c.tag_after);
        EXPECT_EQ(s.is_empty() ? std::string() : hex_of(bytes_of(s)), c.hex_after);
        EXPECT_EQ(s.get_block() == block, c.same_block);
    }
}

TEST(ZubDescStrConversion, ConvertedThrowsFailuresAndClearsTheDescription)
{
    ZubDescStr s("caf\xC3\xA9", 5, ZubEnc::utf8);
    // converted leaves its source alone and reports failure by throwing, while convert_to returns
    // the code. The code is the same 1098 as in the strict table case, and the message is empty.
    const Thrown failure = thrown_by([&] { (void)s.converted(ZubEnc::us_ascii, true); });
    EXPECT_EQ(failure.code, 1098);
    EXPECT_EQ(failure.message, "");
    EXPECT_EQ(bytes_of(s), "caf\xC3\xA9");

    // Not strict: approximated or replaced, never thrown.
    const Thrown lenient = thrown_by([&] { (void)s.converted(ZubEnc::us_ascii, false); });
    // A code of 0 from thrown_by stands for no exception.
    EXPECT_EQ(lenient.code, 0);

    const ZubDescStr latin = s.converted(1252, true);
    EXPECT_EQ(latin.get_encoding(), 1252u);
    EXPECT_EQ(bytes_of(latin), "caf\xE9");
    EXPECT_EQ(s.get_encoding(), ZubEnc::utf8); // the source is untouched

    // to_system returns a new string, so latin stays in 1252. convert_to_system, used on the copy
    // below, works in place and returns 0 on success.
    EXPECT_EQ(latin.to_system(true).get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(bytes_of(latin.to_system(true)), "caf\xC3\xA9");
    ZubDescStr sys(latin);
    EXPECT_EQ(sys.convert_to_system(true), 0);
    EXPECT_EQ(bytes_of(sys), "caf\xC3\xA9");
    // The test locale is C.UTF-8.
    EXPECT_EQ(latin.to_locale(true).get_encoding(), ZubEnc::utf8);
}

TEST(ZubDescStrConversion, ToWxDecodesUtf8WhateverTheCLocale)
{
    const wxString expected = wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC");
    // The bytes are decoded by the string's own tag: in 1252, E9 is é and 80 is the euro sign, so
    // these six bytes give the same text as the longer UTF-8 form on the next line.
    EXPECT_EQ(ZubDescStr("caf\xE9 \x80", 6, 1252).to_wx(), expected);
    EXPECT_EQ(ZubDescStr("caf\xC3\xA9 \xE2\x82\xAC", ZUB_STR_END, ZubEnc::utf8).to_wx(), expected);
    EXPECT_EQ(ZubDescStr(expected).to_wx(), expected);
    EXPECT_EQ(ZubDescStr(L"\u00E9\u20AC").to_wx(), wxString::FromUTF8("\xC3\xA9\xE2\x82\xAC"));
    EXPECT_TRUE(ZubDescStr().to_wx().empty());
}

TEST(ZubDescStrConversion, CheckEncodingAndNulCharacters)
{
    ZubDescStr::DescriptiveError error;
    struct Case
    {
        const char* name;
        ZubDescStr value;
        bool conforms;
        bool no_nul;
        int nul_code = 1023;
    };
    // The NUL check goes by units, not bytes. The UTF-16 units 0x0061 and 0x0100 contain zero
    // bytes but no zero unit and pass, while 0x0061 followed by 0x0000 fails.
    const Case cases[] = {
        {"valid UTF-8", ZubDescStr("a\xC3\xA9", 3, ZubEnc::utf8), true, true},
        {"cut UTF-8", ZubDescStr("a\xC3", 2, ZubEnc::utf8), false, true},
        {"1252 is not checked", ZubDescStr("\x81\x00", 2, 1252), true, false},
        {"UTF-8 with NUL", ZubDescStr("a\0b", 3, ZubEnc::utf8), true, false},
        {"UTF-16 with NUL", ZubDescStr("a\0\0\0", 4, ZubEnc::utf16_le), true, false},
        {"UTF-16 without NUL", ZubDescStr("a\0\0\x01", 4, ZubEnc::utf16_le), true, true},
        // Not walked without a decoder: the walk's error is reported.
        {"Shift-JIS", ZubDescStr("\x82\xA0x", 3, 932), true, false, 1038},
        {"empty", ZubDescStr(), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The error is preset to -1 before each call, so a code left over from an earlier check
        // cannot pass for a result. A successful check must set it to 0.
        error = ZubDescriptiveError(-1, ZubDescriptiveError::DescriptionPtr());
        EXPECT_EQ(c.value.check_encoding(&error), c.conforms);
        EXPECT_EQ(error.code(), c.conforms ? 0 : 1098);
        error = ZubDescriptiveError(-1, ZubDescriptiveError::DescriptionPtr());
        EXPECT_EQ(c.value.check_no_nul_char(&error), c.no_nul);
        EXPECT_EQ(error.code(), c.no_nul ? 0 : c.nul_code);
        if (c.nul_code == 1023 && !c.no_nul)
        {
            ASSERT_TRUE(error.description());
            EXPECT_EQ(utf8_text(error.description()->message),
                      "The text contains binary characters");
        }
        // The error argument is optional, and the verdict is the same without it.
        EXPECT_EQ(c.value.check_no_nul_char(), c.no_nul);
    }
}

// Seeded random texts through glibc iconv: UTF-16LE bytes, and round trips through CP932 and
// CP1252 with the same bytes as iconv's.
TEST(ZubDescStrConversion, MatchesIconvOnRandomTexts)
{
    // The fixed seed repeats the same texts on every run, and the hex trace in the loop shows the
    // text that failed.
    std::mt19937 random(20240501);
    // The conversions below are strict, so each table may hold nothing but characters its code
    // page can represent. This one has some punctuation and kanji, to which ASCII, hiragana and
    // katakana are added.
    std::vector<std::uint32_t> cp932 = {0x3001, 0x3002, 0x65E5, 0x672C, 0x8A9E, 0x6F22, 0x5B57};
    for (std::uint32_t c = 0x20; c < 0x7F; ++c)
        cp932.push_back(c);
    for (std::uint32_t c = 0x3041; c <= 0x3093; ++c)
        cp932.push_back(c);
    for (std::uint32_t c = 0x30A1; c <= 0x30F6; ++c)
        cp932.push_back(c);
    // These are the characters that CP1252 places between 0x80 and 0x9F. ASCII and 0xA0 to 0xFF,
    // where byte and code point agree, are added below.
    std::vector<std::uint32_t> cp1252 = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                         0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                         0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (std::uint32_t c = 0x20; c < 0x7F; ++c)
        cp1252.push_back(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c)
        cp1252.push_back(c);

    struct Peer
    {
        EEncoding encoding;
        const char* iconv_name;
        std::function<std::uint32_t()> pick;
    };
    std::uniform_int_distribution<std::uint32_t> any(0x20, 0x10FFFF);
    const Peer peers[] = {
        {ZubEnc::utf16_le, "UTF-16LE",
         [&]
         {
             // Shifting by 0, 4 or 8 bits makes short encodings more frequent: 0x10FFFF shifted by
             // 8 is 0x10FF, which needs one UTF-16 unit, not two. Control codes and the surrogates
             // 0xD800 to 0xDFFF are drawn again, since a lone surrogate is not valid in UTF-8.
             std::uint32_t c;
             do
                 c = any(random) >> (random() % 3 * 4);
             while (c < 0x20 || (c >= 0xD800 && c < 0xE000));
             return c;
         }},
        {932, "CP932", [&] { return cp932[random() % cp932.size()]; }},
        {1252, "CP1252", [&] { return cp1252[random() % cp1252.size()]; }},
    };
    for (const Peer& peer : peers)
    {
        SCOPED_TRACE(peer.iconv_name);
        for (int round = 0; round < 12; ++round)
        {
            std::string utf8;
            const int length = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i)
                utf8 += utf8_of(peer.pick());
            SCOPED_TRACE(hex_of(utf8));
            ZubDescStr s(utf8.data(), utf8.size(), ZubEnc::utf8);
            ASSERT_EQ(s.convert_to(peer.encoding, true), 0);
            // iconv gets the original UTF-8 text, so an error in this conversion cannot be hidden
            // by a matching error on the way back.
            EXPECT_EQ(hex_of(bytes_of(s)), iconv_hex(utf8, "UTF-8", peer.iconv_name));
            ASSERT_EQ(s.convert_to(ZubEnc::utf8, true), 0);
            EXPECT_EQ(bytes_of(s), utf8);
        }
    }
}

// ---- Hash and dictionary keys ------------------------------------------------------------

TEST(ZubDescStrHash, KnownValues)
{
    struct Case
    {
        const char* name;
        ZubDescStr value;
        std::uint32_t hash;
    };
    // For "abc" the hash is rotated left by 5 and combined with each byte: 0x61, then 0xC42, then
    // 0x18823. Combining that with the tag 65001, 0xFDE9, gives 0x175CA. An empty text hashes to 0
    // whatever its tag, so the tag is not mixed in there.
    const Case cases[] = {
        {"UTF-8 abc", ZubDescStr("abc", 3, ZubEnc::utf8), 0x175CA},
        {"UTF-8 abcdefgh", ZubDescStr("abcdefgh", 8, ZubEnc::utf8), 0x2625AF57},
        {"UTF-16LE abc", ZubDescStr("a\0b\0c\0", 6, ZubEnc::utf16_le), 0x8800887A},
        {"empty", ZubDescStr(ZubEnc::utf8), 0},
        {"empty, untagged", ZubDescStr(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.hash(), c.hash);
    }
    // The table address in the tag hashes as its number.
    ZubDescStr resolved("abc", 3, ZubEnc::utf8);
    resolved.get_table();
    EXPECT_EQ(resolved.hash(), 0x175CAu);

    // The expected string uses the byte constructor because it keeps the tag 0xFFFF. The char form
    // would change it to 1252 and so change the hash.
    EXPECT_EQ(zub_hash_wx_string(wxString("abc")),
              ZubDescStr(reinterpret_cast<const std::uint8_t*>("abc"), 3, ZubEnc::unknown).hash());
    EXPECT_EQ(
        zub_hash_wx_string(wxString::FromUTF8("\xC3\xA9")),
        ZubDescStr(reinterpret_cast<const std::uint8_t*>("\xC3\xA9"), 2, ZubEnc::unknown).hash());
    EXPECT_EQ(zub_hash_wx_string(wxString()), 0u);
}

TEST(ZubDescStrHash, MatchesAPythonModel)
{
    // The model reads one "tag hex" pair per line and prints one hash for each. Its word loop runs
    // while more than 4 bytes remain, so the last 1 to 4 bytes go through the byte loop, and 8
    // bytes make one word and four single bytes. Splitting on exactly one space keeps the empty
    // second field of a line whose text is empty.
    static const char model[] = R"PY(
import sys
rol = lambda v, n: ((v << n) | (v >> (32 - n))) & 0xFFFFFFFF
for tag, text in (line.split(" ") for line in open(sys.argv[1]).read().splitlines()):
    data = rest = bytes.fromhex(text)
    h = 0
    while len(rest) > 4: h, rest = rol(h, 7) ^ int.from_bytes(rest[:4], "little"), rest[4:]
    for b in rest: h = b ^ rol(h, 5)
    print(h ^ int(tag) if data else 0)
)PY";
    std::mt19937 random(7);
    const EEncoding tags[] = {ZubEnc::utf8, ZubEnc::utf16_le, 1252, ZubEnc::unknown};
    std::string input;
    std::vector<std::uint32_t> ours;
    for (int i = 0; i < 200; ++i)
    {
        // Lengths run from 0 to 39, which covers the empty text and every number of bytes left
        // after the word loop.
        std::string bytes(random() % 40, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        const EEncoding tag = tags[random() % 4];
        ZubDescStr s(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), tag);
        ours.push_back(s.hash());
        input += std::to_string(tag) + " " + hex_of(bytes) + "\n";
    }
    TempFile script(model);
    TempFile data(input);
    int status = 0;
    std::istringstream output(
        vindle_test::run_command("python3 " + script.path + " " + data.path, &status));
    // Checked first, because a failed python3 run would otherwise appear as a hash mismatch.
    ASSERT_EQ(status, 0);
    for (std::size_t i = 0; i < ours.size(); ++i)
    {
        std::uint32_t expected = 0;
        // Output that ends early stops the test at the first missing hash instead of comparing
        // with a stale value.
        ASSERT_TRUE(output >> expected) << "line " << i;
        EXPECT_EQ(ours[i], expected) << "line " << i;
    }
}

TEST(ZubDescStrHash, FixedEncodingKeysInDictionaries)
{
    const ZubDescStr utf16("k\0e\0y\0", 6, ZubEnc::utf16_le);
    // The encoding is part of the type, so construction from UTF-16 converts the bytes instead of
    // keeping the source's tag. Equal texts thus get equal bytes, tags and hashes, which is what
    // makes the type usable as a key.
    const ZubDescStrE<65001> key(utf16); // converted
    EXPECT_EQ(key.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(bytes_of(key), "key");
    EXPECT_EQ(Hash(key), ZubDescStr("key", 3, ZubEnc::utf8).hash());
    EXPECT_EQ(ZubDescStrE<65565>().get_encoding(), ZubEnc::wide);
    EXPECT_EQ(ZubDescStrE<65565>(key).get_length(), 3u);
    // This conversion is not strict: é has no ASCII form, yet the result is one substitute byte
    // and not an exception. The next line does throw, because no conversion exists for encoding
    // 12345.
    EXPECT_EQ(bytes_of(ZubDescStrE<20127>(ZubDescStr("\xC3\xA9", 2, ZubEnc::utf8))).size(), 1u);
    EXPECT_THROW(ZubDescStrE<65001>(ZubDescStr("x", 1, 12345)), ZubError);

    ZubDescStrE<65001> other;
    other.assign(ZubDescStr("key", 3, ZubEnc::us_ascii));
    EXPECT_TRUE(Equal(key, other));
    EXPECT_EQ(CZUBDictionaryHash<ZubDescStrE<65001>>()(key), key.hash());
    EXPECT_TRUE(CZUBDictionaryEqual<ZubDescStrE<65001>>()(key, other));

    CZUBDictionary<ZubDescStrE<65001>, int> by_name(0, 17);
    ASSERT_TRUE(by_name.Add(key, 1));
    ASSERT_TRUE(by_name.Add(ZubDescStrE<65001>(ZubDescStr("other", 5, ZubEnc::utf8)), 2));
    // other was built from US-ASCII but equals key after conversion. Add refuses the duplicate and
    // leaves the stored value at 1, as the lookup below confirms.
    EXPECT_FALSE(by_name.Add(other, 3));
    auto found = by_name.Find(other);
    ASSERT_NE(found, by_name.End());
    EXPECT_EQ(*found, 1);

    // Plain strings: the same text in another encoding is another key.
    CZUBDictionary<ZubDescStr, int> by_text(0, 17);
    ASSERT_TRUE(by_text.Add(ZubDescStr("abc", 3, ZubEnc::utf8), 1));
    ASSERT_TRUE(by_text.Add(ZubDescStr("a\0b\0c\0", 6, ZubEnc::utf16_le), 2));
    EXPECT_EQ(by_text.Count(), 2);
    EXPECT_EQ(*by_text.Find(ZubDescStr("abc", 3, ZubEnc::utf8)), 1);
    // The bytes match the first entry, but the tag takes part in the comparison of plain strings,
    // so the lookup finds nothing.
    EXPECT_EQ(by_text.Find(ZubDescStr("abc", 3, ZubEnc::us_ascii)), by_text.End());
}
