// Encoding numbers, the table registry, whole-buffer counting and the conformance check.
#include "Zub/zublib/text/ZubMbcsTool.h"

#include "EncodingTestSupport.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubMbcsToolModule.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"

#include <barrier>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using enc_test::bytes;
using enc_test::Bytes;

namespace
{
// Exercises the tables while static objects are destroyed: after the module has exited
// in a normal run, and after a simulated missing module in the death test. A crash here
// fails the test executable.
struct UseTablesAtStaticDestruction
{
    // A namespace-scope object is destroyed after static objects that finished construction later,
    // such as function-local ones first reached by a test, so this body sees the tables late in
    // shutdown. The test results are already reported by then, which is why nothing is checked and
    // the return values are dropped.
    ~UseTablesAtStaticDestruction()
    {
        const Bytes text = bytes("41 C3 A9");
        // Goes through a built-in table and its iterator. The iterator points into the local text,
        // so the text must be declared first and stay alive for the decoding step.
        ZubMbcsTool::CPIterator it(ZubMbcsTool(ZubEnc::utf8), text.data(), 0);
        it.next_checked(3);
        // 437 is not built in but made on request, so this covers finding or creating such a table
        // during shutdown.
        ZubMbcsTool::get_table(437);
    }
} g_use_tables_at_exit;
} // namespace

// ---- Static rules ----------------------------------------------------------------------

TEST(ZubMbcsTool, UnitSizesAndCharacterLengths)
{
    struct Case
    {
        EEncoding encoding;
        int unit_size;
        int max_char_bytes;
    };
    // The wide encodings have two sets of numbers that must not be mixed up: the ZubEnc constants
    // give units of 2 or 4 bytes, while the plain numbers 1200, 1201, 12000 and 12001 give unit
    // size 1 and length 2. The neighbours 1258 and 1259 pin the upper end of a single-byte range,
    // and 0xFFFF shows the answer for a number with no special rule: 1 and 2.
    const Case cases[] = {
        {0, 2, 2},
        {ZubEnc::utf16_le, 2, 4},
        {ZubEnc::utf16_be, 2, 4},
        {ZubEnc::utf32_le, 4, 4},
        {ZubEnc::utf32_be, 4, 4},
        {1200, 1, 2},
        {1201, 1, 2},
        {12000, 1, 2},
        {12001, 1, 2},
        {437, 1, 2},
        {65000, 1, 6},
        {65001, 1, 4},
        {1252, 1, 1},
        {1250, 1, 1},
        {1258, 1, 1},
        {1259, 1, 2},
        {20127, 1, 1},
        {28591, 1, 1},
        {28606, 1, 1},
        {38598, 1, 1},
        {42, 1, 1},
        {65567, 1, 1},
        {65568, 1, 1},
        {0xFFFF, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(ZubMbcsTool::get_code_unit_size(c.encoding), c.unit_size);
        EXPECT_EQ(ZubMbcsTool::get_max_char_bytes(c.encoding), c.max_char_bytes);
        // The table must repeat what the static functions answer, because code holding a table
        // reads these fields directly instead of asking by number.
        const ZubMbcsTable* table = ZubMbcsTool::get_table(c.encoding);
        EXPECT_EQ(table->code_unit_size, c.unit_size);
        EXPECT_EQ(table->max_char_bytes, c.max_char_bytes);
    }
}

TEST(ZubMbcsTool, FamilyPredicates)
{
    // 65563 to 65566 form one closed range; the next loop tests 65562 and 65567 just outside it.
    // 65000 and 65001 belong to the family separately, while 1200 and 12000 do not.
    for (EEncoding e : {65000u, 65001u, 65563u, 65564u, 65565u, 65566u})
        EXPECT_TRUE(ZubMbcsTool::is_unicode_encoding(e)) << e;
    for (EEncoding e : {1200u, 12000u, 65562u, 65567u, 20127u})
        EXPECT_FALSE(ZubMbcsTool::is_unicode_encoding(e)) << e;
    // 1140 and 1149 are the ends of a range, and 1139 and 1150 in the loop below are its outer
    // neighbours. For the numbers tested here the two predicates are opposites.
    for (EEncoding e : {37u, 1047u, 1140u, 1149u, 20273u, 21025u})
    {
        EXPECT_TRUE(ZubMbcsTool::is_ebcdic_encoding(e)) << e;
        EXPECT_FALSE(ZubMbcsTool::is_ascii_compatible(e)) << e;
    }
    for (EEncoding e : {1252u, 1139u, 1150u, 20127u})
    {
        EXPECT_FALSE(ZubMbcsTool::is_ebcdic_encoding(e)) << e;
        EXPECT_TRUE(ZubMbcsTool::is_ascii_compatible(e)) << e;
    }
}

TEST(ZubMbcsTool, BytesNeeded)
{
    struct Case
    {
        EEncoding encoding;
        std::uint32_t code_point;
        int bytes;
    };
    // For UTF-8 the size follows the bit count, not the Unicode limit: 0x1FFFFF, the largest value
    // that 21 bits hold, still needs 4 bytes, and 0x200000 gets 0xFFFF because no four-byte form
    // can carry it. For 932, 936 and 950 the answer is an upper bound per character: 0x41 gives 2
    // although it takes one byte.
    const Case cases[] = {
        {65001, 0x7F, 1},   {65001, 0x80, 2},    {65001, 0x7FF, 2},    {65001, 0x800, 3},
        {65001, 0xFFFF, 3}, {65001, 0x10000, 4}, {65001, 0x1FFFFF, 4}, {65001, 0x200000, 0xFFFF},
        {65563, 0xFFFF, 2}, {65563, 0x10000, 4}, {65564, 0x41, 2},     {65565, 0x41, 4},
        {65566, 0x41, 4},   {932, 0x41, 2},      {936, 0x41, 2},       {950, 0x41, 2},
        {1252, 0x20AC, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZubMbcsTool::get_bytes_needed(c.encoding, c.code_point), c.bytes)
            << c.encoding << " " << c.code_point;
}

TEST(ZubMbcsTool, Compatibility)
{
    // The three answers grow stricter: in these rows a subset is also byte compatible, and byte
    // compatible encodings also agree on code points. Only the subset answer depends on the order
    // of a and b: 20127 is a subset of 65001, but not the other way round.
    struct Case
    {
        EEncoding a, b;
        bool code_points, bytes, subset;
    };
    const Case cases[] = {
        {20127, 65001, true, true, true},   {65001, 20127, true, true, false},
        {20127, 65563, true, false, false}, {65001, 65563, true, false, false},
        {20127, 1047, false, false, false}, {1252, 1252, true, true, true},
        {1252, 28591, false, false, false}, {20127, 1252, true, true, true},
        {65563, 65563, true, true, true},   {65000, 65566, true, false, false},
        // ASCII's characters in wider units, in UTF-7 (shifted forms) and in the font sets.
        {20127, 1200, true, false, false},  {1201, 20127, true, false, false},
        {20127, 12000, true, false, false}, {12001, 20127, true, false, false},
        {20127, 65000, true, false, false}, {65000, 20127, true, false, false},
        {20127, 42, false, false, false},   {65567, 20127, false, false, false},
        {20127, 65568, true, true, true},   {20127, 932, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(ZubMbcsTool::are_code_points_compatible(c.a, c.b), c.code_points);
        EXPECT_EQ(ZubMbcsTool::are_bytes_compatible(c.a, c.b), c.bytes);
        EXPECT_EQ(ZubMbcsTool::is_subset_of(c.a, c.b), c.subset);
    }
}

TEST(ZubMbcsTool, TrailCounts)
{
    struct Case
    {
        EEncoding encoding;
        std::uint8_t byte;
        int trail;
    };
    // The trail count comes from one byte alone, without validation: a stray 0xBF in UTF-8 counts
    // as a whole character, and 0xFF is treated as a four-byte lead. In UTF-16 the deciding byte
    // is the high byte of the unit, so 0xD8 to 0xDB announce a pair (3 more bytes) and 0xDC gives
    // 1. For 932 there are two lead ranges, with 0xA0 and 0xFD outside them.
    const Case cases[] = {
        {65001, 0x41, 0}, {65001, 0xBF, 0}, {65001, 0xC3, 1}, {65001, 0xDF, 1}, {65001, 0xE2, 2},
        {65001, 0xF0, 3}, {65001, 0xFF, 3}, {65563, 0x41, 1}, {65563, 0xD8, 3}, {65563, 0xDB, 3},
        {65563, 0xDC, 1}, {1201, 0xD9, 3},  {65566, 0x00, 3}, {12000, 0x41, 3}, {932, 0x81, 1},
        {932, 0xA0, 0},   {932, 0xE0, 1},   {932, 0xFD, 0},   {936, 0xA1, 1},   {936, 0xA0, 0},
        {950, 0x81, 1},   {950, 0xFF, 0},   {1252, 0xE9, 0},  {437, 0xFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZubMbcsTool::get_table(c.encoding)->get_trail_count(c.byte), c.trail)
            << c.encoding << " " << int(c.byte);
}

// ---- Registry ----------------------------------------------------------------------------

TEST(ZubMbcsTool, BuiltInTablesCarryTheirPropertiesAndIterators)
{
    struct Case
    {
        EEncoding encoding;
        const IZubCharacterProperties* properties;
        const IZubCPIteratorBase* iterator;
    };
    // Single-byte encodings share one iterator object, whatever their properties, so the
    // comparison below can be by address.
    const IZubCPIteratorBase* single = &ZubSingleByteIterator::instance;
    // Properties and iterators are shared singletons, and the test compares pointers, not
    // contents. Note the order of the wide numbers: 65563 and 65565 are little-endian, 65564 and
    // 65566 big-endian. Tables made on request get the US-ASCII properties, even for 65000, which
    // is_unicode_encoding accepts; their iterator is the single-byte one only where a character is
    // one byte long.
    const Case cases[] = {
        {65001, zub_unicode_properties(), &ZubUTF8Iterator::instance},
        {20127, zub_us_ascii_properties(), single},
        {65564, zub_unicode_properties(), &ZubUTF16Iterator::big_endian},
        {65563, zub_unicode_properties(), &ZubUTF16Iterator::little_endian},
        {1252, zub_windows_1252_properties(), single},
        {65566, zub_unicode_properties(), &ZubUTF32Iterator::big_endian},
        {65565, zub_unicode_properties(), &ZubUTF32Iterator::little_endian},
        {65567, zub_propertyless_properties(), single},
        {42, zub_propertyless_properties(), single},
        {65568, zub_propertyless_properties(), single},
        // Made on request.
        {437, zub_us_ascii_properties(), &ZubUnknownMBCSIterator::instance},
        {28591, zub_us_ascii_properties(), single},
        {0xFFFF, zub_us_ascii_properties(), &ZubUnknownMBCSIterator::instance},
        {65000, zub_us_ascii_properties(), &ZubUnknownMBCSIterator::instance},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.encoding);
        const ZubMbcsTable* table = ZubMbcsTool::get_table(c.encoding);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->encoding, c.encoding);
        EXPECT_EQ(table->properties, c.properties);
        EXPECT_EQ(table->iterator, c.iterator);
        // Asking twice must give the same address, since callers keep table pointers and may
        // compare them.
        EXPECT_EQ(ZubMbcsTool::get_table(c.encoding), table);
        EXPECT_EQ(ZubMbcsTool(c.encoding).table(), table);
    }
    // A default-constructed tool has no table at all, not a default one, so its pointer has to be
    // checked before use.
    EXPECT_EQ(ZubMbcsTool().table(), nullptr);
}

TEST(ZubMbcsTool, ConcurrentFirstRequestsShareOneTable)
{
    constexpr int threads = 8;
    // 437 and 932 may already have tables from earlier tests in the same process; 850 is requested
    // by no test above, so in a full run it still exercises real creation.
    for (EEncoding encoding : {437u, 850u, 932u})
    {
        // Holds each worker until all eight have arrived, so that their requests overlap. Without
        // it the first thread could finish creating the table before the last one starts.
        std::barrier start(threads);
        // Each worker writes only its own slot and the slots are read after the joins, so the
        // array needs no lock.
        const ZubMbcsTable* seen[threads] = {};
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i)
        {
            // The index is captured by value because the loop changes it while workers run. The
            // rest is captured by reference, which holds because the workers are joined before the
            // barrier and the array go out of scope.
            workers.emplace_back(
                [&, i]
                {
                    start.arrive_and_wait();
                    seen[i] = ZubMbcsTool::get_table(encoding);
                });
        }
        for (auto& worker : workers)
            worker.join();
        for (const ZubMbcsTable* table : seen)
            EXPECT_EQ(table, seen[0]) << encoding;
        EXPECT_EQ(seen[0]->encoding, encoding);
    }
}

TEST(ZubMbcsTool, EncodingWordHoldsNumbersBelowTableAddresses)
{
    // One table made on request and one built in, because they may live in different memory: the
    // addresses of both must lie above the range kept for numbers.
    const ZubMbcsTable* dynamic = ZubMbcsTool::get_table(437);
    const ZubMbcsTable* builtin = ZubMbcsTool::get_table(65001);
    for (const ZubMbcsTable* table : {dynamic, builtin})
    {
        // A word carries either an encoding number or a table address, told apart by size alone.
        // Converting a table to a word therefore has to give a value that does not read as a
        // number, and both the table and its encoding must come back from it.
        const ZubEncodingWord word = ZubMbcsTool::to_encoding_word(table);
        EXPECT_FALSE(is_encoding_number(word));
        EXPECT_EQ(ZubMbcsTool::table_of_word(word), table);
        EXPECT_EQ(ZubMbcsTool::encoding_of_word(word), table->encoding);
    }
    EXPECT_TRUE(is_encoding_number(0xFFFF));
    // 0x1FFFF is the last value read as a number and 0x20000 the first read as an address, so
    // encoding numbers must stay below 0x20000.
    EXPECT_TRUE(is_encoding_number(0x1FFFF));
    EXPECT_FALSE(is_encoding_number(0x20000));
    // A word holding a plain number is resolved through the registry and yields the same table as
    // get_table.
    EXPECT_EQ(ZubMbcsTool::table_of_word(65001), builtin);
    EXPECT_EQ(ZubMbcsTool::encoding_of_word(437), 437u);
    EXPECT_EQ(sizeof(ZubEncodingWord), sizeof(void*));
}

TEST(ZubMbcsToolModuleDeathTest, TablesWorkWithoutTheModuleAndAtStaticDestruction)
{
    // This style starts the executable again for the child instead of only forking. The child
    // therefore has none of the tables that earlier tests requested, and no state left over from
    // their threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child would not reach the parent, so the checks are folded
    // into the exit code. A crash in a static destructor ends the child by a signal, which
    // ExitedWithCode(0) also rejects.
    EXPECT_EXIT(
        {
            // As if the linker had dropped the module: no registry at first request.
            ZubMbcsToolModule().OnExit();
            const ZubMbcsTable* table = ZubMbcsTool::get_table(850);
            const bool ok = table->encoding == 850 && ZubMbcsTool::get_table(850) == table &&
                            ZubMbcsTool::get_table(65001)->encoding == 65001;
            // Static destructors run on exit and use the tables again.
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ZubMbcsToolModule, IsRegisteredByName)
{
    // The lookup is by string in the wxWidgets class table, so it succeeds only if the module's
    // class information was linked in and registered under exactly this name.
    const wxClassInfo* info = wxClassInfo::FindClass("ZubMbcsToolModule");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxModule)));
}

// ---- Whole buffers ---------------------------------------------------------------------

TEST(ZubMbcsTool, CountCodePoints)
{
    struct Case
    {
        EEncoding encoding;
        const char* input;
        std::uint64_t count;
    };
    // An incomplete last character makes the whole result 0, not the count so far: 41 00 00 00 42
    // in UTF-32 holds one full character and still gives 0. Zero therefore means either empty or
    // cut off. In 932 the bytes split as 41, 82 A0, 42, which makes 3.
    const Case cases[] = {
        {65001, "", 0},
        {65001, "E2 82", 0},
        {65001, "41 C3 A9", 2},
        {65001, "41 C3 A9 E2 82 AC F0 9F 98 80", 4},
        {65001, "80 80", 2}, // counted by lead bytes, not validated
        {65565, "41 00 00 00 42", 0},
        {65565, "41 00 00 00 42 00 00 00", 2},
        {65563, "41 00 3D D8 00 DE", 2},
        {65563, "41 00 3D D8", 0},
        {65563, "41 00 42", 0}, // a one-byte tail has no lead byte
        {65564, "D8 3D DE 00 00 41", 2},
        {1252, "80 81 82", 3},
        {932, "41 82 A0 42", 3},
        {932, "41 82", 0},
    };
    for (const Case& c : cases)
    {
        const Bytes in = bytes(c.input);
        EXPECT_EQ(ZubMbcsTool::count_code_points(c.encoding, in.data(), in.size()), c.count)
            << c.encoding << ": " << c.input;
    }
}

TEST(ZubMbcsTool, CheckConformance)
{
    struct Case
    {
        EEncoding encoding;
        const char* input;
        long failure; // byte position of the fault, -1 when the text conforms
    };
    // The position is the start of the faulty character, not the byte that breaks it: in 41 C3 28
    // the bad byte is at 2, but the answer is 1. For wide encodings it is still counted in bytes,
    // so the unpaired surrogate after 41 00 is at 2 and the value 0x110000 after one UTF-32 unit
    // is at 4.
    const Case cases[] = {
        {65001, "", -1},
        {65001, "41 C3 A9", -1},
        {65001, "F0 9F 98 80 EF BF BF F4 8F BF BF", -1},
        {65001, "41 E2 82", 1},    // cut off at the end
        {65001, "C0 AF", 0},       // over-long "/"
        {65001, "E0 80 AF", 0},    // over-long "/"
        {65001, "F0 80 80 AF", 0}, // over-long "/"
        {65001, "41 ED A0 80", 1}, // encoded surrogate
        {65001, "ED BF BF", 0},    // encoded surrogate
        {65001, "41 80", 1},       // lone continuation byte
        {65001, "41 C3 28", 1},    // bad continuation byte
        {65001, "F4 90 80 80", 0}, // above 0x10FFFF
        {65001, "FC 8F BF BF", 0}, // no five- or six-byte leads
        {65001, "41 41 41 41 41 41 C1 81 41 41 41 41", 6},
        {65563, "41 00 3D D8 00 DE", -1},
        {65563, "00 DE", 0},
        {65563, "3D D8 41 00 42 00", 0},
        {65563, "41 00 3D D8", 2},
        {65563, "41 00 42", 2},
        {65564, "D8 3D DE 00", -1},
        {65564, "00 41 DC 00", 2},
        {65565, "FF FF 10 00", -1},
        {65565, "00 D8 00 00", 0}, // surrogate value
        {65565, "41 00 00 00 00 00 11 00", 4},
        {65565, "41 00 00", 0},
        {65566, "00 10 FF FF", -1},
        {65000, "2B 41 4F 51 2D", -1}, // UTF-7 is only checked to be 7-bit
        {65000, "41 C3", 1},
        {1252, "80 81 FF", -1}, // not a Unicode encoding: not checked
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encoding) + ": " + c.input);
        const Bytes in = bytes(c.input);
        ZubDescriptiveError error;
        const bool ok =
            ZubMbcsTool::check_conformance(in.data(), in.data() + in.size(), c.encoding, &error);
        EXPECT_EQ(ok, c.failure < 0);
        // The error argument is optional; leaving it out must not change the verdict.
        EXPECT_EQ(ZubMbcsTool::check_conformance(in.data(), in.data() + in.size(), c.encoding), ok);
        if (c.failure >= 0)
        {
            EXPECT_EQ(error.code(), 1098);
            ASSERT_TRUE(error.description());
            EXPECT_EQ(utf8_text(error.description()->message),
                      "The text does not conform to UTF encoding (" +
                          utf8_text(ZubMbcsTool::get_encoding_description(c.encoding)) +
                          ") near binary position " + std::to_string(c.failure) + ".");
        }
        else
        {
            // On success the error object keeps code 0, so callers may test it instead of the
            // return value.
            EXPECT_EQ(error.code(), 0);
        }
    }
}

// ASCII is checked by words: faults and characters at every offset of and around them.
TEST(ZubMbcsTool, CheckConformanceAcrossAsciiRuns)
{
    const auto check = [](const Bytes& in, long failure)
    {
        ZubDescriptiveError error;
        const bool ok =
            ZubMbcsTool::check_conformance(in.data(), in.data() + in.size(), 65001, &error);
        EXPECT_EQ(ok, failure < 0);
        if (failure >= 0)
        {
            ASSERT_TRUE(error.description());
            // The full stop is part of the search, so that position 1 is not found inside a
            // message about position 12.
            EXPECT_NE(utf8_text(error.description()->message)
                          .find("position " + std::to_string(failure) + "."),
                      std::string::npos);
        }
    };
    // The text has 26 bytes so that at + 1 stays inside it when at is 24; a larger limit needs a
    // longer text. The range moves the fault across three eight-byte words.
    for (std::size_t at = 0; at <= 24; ++at)
    {
        SCOPED_TRACE(at);
        Bytes text(26, 0x41);
        // The steps below build on one another in the same buffer: first 80 41, then C3 A9, then
        // C3 28, with ASCII on both sides where there is room.
        text[at] = 0x80; // lone continuation byte
        check(text, long(at));
        text[at] = 0xC3;
        text[at + 1] = 0xA9; // é
        check(text, -1);
        text[at + 1] = 0x28; // bad continuation byte
        check(text, long(at));
        // Here the run before the fault is made of zero bytes, which must be passed over like
        // other ASCII; at 0 the text is just the cut character.
        Bytes cut(at, 0x00); // NUL is a character
        cut.push_back(0xE2);
        cut.push_back(0x82); // cut off at the end
        check(cut, long(at));
    }
}

TEST(ZubMbcsTool, CheckConformanceMessageNamesTheEncoding)
{
    const Bytes in = bytes("41 E2 82");
    ZubDescriptiveError error;
    EXPECT_FALSE(ZubMbcsTool::check_conformance(in.data(), in.data() + 3, 65001, &error));
    ASSERT_TRUE(error.description());
    // The wording is spelled out in full here, whereas the table test above takes the encoding's
    // description from the tool itself and would not notice a change in it.
    EXPECT_EQ(utf8_text(error.description()->message),
              "The text does not conform to UTF encoding (Unicode 8 bits) near binary position "
              "1.");
}
