// Conversion contexts: the factory's choice, the internal, iconv and paired conversions,
// whole-buffer conversion and measuring, checked against glibc iconv and perl Encode.
#include "EncodingTestSupport.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/ZubConversionContextFactory.h"
#include "Zub/zublib/text/ZubEncodingNames.h"
#include "Zub/zublib/text/ZubMbcsIConversionCtxt.h"
#include "Zub/zublib/text/ZubMbcsInternalConversionCtxt.h"
#include "Zub/zublib/text/ZubMbcsPairedConversionCtxt.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "tests/support/TestProcess.h"

#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <iconv.h>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace
{
using enc_test::bytes;
using enc_test::Bytes;
using enc_test::hex;
using Ctxt = ZubSmartPtr<ZubMbcsConversionCtxt>;

// Copies chars to bytes one for one, so escapes such as \xC3\xA9 reach a conversion as raw UTF-8.
// A literal passed here goes through std::string and therefore ends at its first NUL; inputs with
// zero bytes are written as hex instead.
Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Outcome of one whole conversion. Status 0 is success; the tests below expect 1 for a character
// that is malformed or has no place in the target, 2 for too little room, 3 for input cut inside a
// character and 4 for an unsupported call. The initial -1 means that no conversion ran, so a
// missing context cannot pass for success.
struct Converted
{
    int status = -1;
    Bytes output;
    std::size_t approximations = 0;
};

// Measures, then converts into a buffer of exactly that size.
Converted convert_whole(ZubMbcsConversionCtxt& context, const Bytes& input)
{
    Converted result;
    std::size_t size = 0;
    result.status = context.get_converted_size(input.data(), input.size(), size);
    // A failed measurement ends here with an empty output, so callers that compare the output
    // after an error see no bytes at all.
    if (result.status != 0)
        return result;
    result.output.resize(size);
    // Empty input, or input that yields nothing, returns before convert_all. The vector has no
    // storage to offer then, and approximations stays 0.
    if (size == 0)
        return result;
    // size goes in as the room available and comes back as the bytes written.
    result.status = context.convert_all(input.data(), input.size(), result.output.data(), size,
                                        result.approximations);
    // Must run before the resize below: until then the output still has the measured length, while
    // size already holds the written one.
    EXPECT_EQ(size, result.output.size()) << "measured and written sizes differ";
    result.output.resize(size);
    return result;
}

Converted convert_whole(EEncoding source, EEncoding target, bool strict, const Bytes& input)
{
    const Ctxt context = get_conversion_context(source, target, strict, 0);
    if (!context)
    {
        // Records the failure without stopping the test. The returned status is -1, so a caller's
        // check for status 0 fails as well.
        ADD_FAILURE() << "no context " << source << " -> " << target;
        return {};
    }
    return convert_whole(*context, input);
}

// glibc iconv over the whole input, with the final flush; nullopt when it refuses the
// names or the input.
std::optional<Bytes> iconv_peer(const char* from, const char* to, const Bytes& input)
{
    // iconv_open takes the target name first, the reverse of this helper's parameter order.
    const iconv_t handle = iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Eight output bytes for each input byte, plus 64 so that even empty input has room for what a
    // flush writes. Running out of room would make iconv fail and look like a refusal.
    Bytes out(input.size() * 8 + 64);
    // iconv declares its input as char** although it only reads the bytes, hence the const_cast.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    std::size_t in_left = input.size();
    char* o = reinterpret_cast<char*>(out.data());
    std::size_t room = out.size();
    // The second call, with null input, writes the closing shift sequence of a stateful target. It
    // runs only when the first succeeded. A positive return counts irreversible conversions and is
    // still a success, so the test is against -1 alone.
    const bool ok = iconv(handle, &in, &in_left, &o, &room) != static_cast<std::size_t>(-1) &&
                    iconv(handle, nullptr, nullptr, &o, &room) != static_cast<std::size_t>(-1);
    // Closed before the result is examined, so both the refusal and the success path release the
    // handle.
    iconv_close(handle);
    if (!ok)
        return std::nullopt;
    // iconv lowers room by what it writes, so the difference is the length written over both
    // calls.
    out.resize(out.size() - room);
    return out;
}

enum class Kind
{
    none,
    internal,
    iconv,
    paired
};

// Finds the concrete class by dynamic_cast, since the factory hands back the base type. A null
// context gives none, and so does a context of a class not tested for here.
Kind kind_of(const Ctxt& context)
{
    if (!context)
        return Kind::none;
    if (dynamic_cast<ZubMbcsInternalConversionCtxt*>(context.pointer()))
        return Kind::internal;
    if (dynamic_cast<ZubMbcsIConversionCtxt*>(context.pointer()))
        return Kind::iconv;
    if (dynamic_cast<ZubMbcsPairedConversionCtxt*>(context.pointer()))
        return Kind::paired;
    return Kind::none;
}

TEST(ConversionStatus, MapsToErrors)
{
    // Statuses 1, 2 and 3 become the consecutive codes 1098, 1099 and 1100. 5, 8, 9 and the
    // negative value share 1001, so different statuses cannot be told apart again from that error
    // code.
    const std::pair<int, int> table[] = {{0, 0},    {1, 1098}, {2, 1099}, {3, 1100},
                                         {4, 1002}, {5, 1001}, {6, 1024}, {7, 1096},
                                         {8, 1001}, {9, 1001}, {-1, 1001}};
    for (const auto& [status, error] : table)
        EXPECT_EQ(conversion_status_to_error(status), error) << status;
}

// One row of the table below. The last two fields are compared only when the expected status is 0;
// rows that expect a failure carry "" and 0 there as fillers.
struct ConversionCase
{
    const char* what;
    EEncoding source;
    EEncoding target;
    bool strict;
    const char* input; // hex
    int status;
    const char* output; // hex, when the status is 0
    std::size_t approximations;
};

TEST(InternalConversion, CasesThroughTheFactory)
{
    // Two rows traced. Strict C2 80 to 1252 decodes to U+0080; byte 80 of 1252 already stands for
    // the euro sign, so nothing can hold it and the status is 1, whereas C2 81 finds the
    // unassigned byte 81 and passes. F0 9F 98 80 is U+1F600, which UTF-16 splits into D83D and
    // DE00, stored low byte first as 3D D8 00 DE.
    const ConversionCase cases[] = {
        {"strict US-ASCII refuses e-acute", 65001, 20127, true, "63 61 66 C3 A9", 1, "", 0},
        {"lenient US-ASCII approximates", 65001, 20127, false, "63 61 66 C3 A9", 0, "63 61 66 65",
         1},
        {"1252 euro", 1252, 65001, true, "80", 0, "E2 82 AC", 0},
        {"1252 undefined byte", 1252, 65001, true, "81 8D 8F 90 9D", 0,
         "C2 81 C2 8D C2 8F C2 90 C2 9D", 0},
        {"1252 Latin-1 half", 1252, 65001, true, "41 A0 FF", 0, "41 C2 A0 C3 BF", 0},
        {"to 1252", 65001, 1252, true, "E2 82 AC C5 B8 C3 A9", 0, "80 9F E9", 0},
        {"undefined 1252 bytes round-trip", 65001, 1252, true, "C2 81 C2 9D", 0, "81 9D", 0},
        {"C1 control not in 1252", 65001, 1252, true, "C2 80", 1, "", 0},
        {"US-ASCII source refuses 80", 20127, 65001, true, "41 80", 1, "", 0},
        {"US-ASCII to UTF-16BE", 20127, 65564, true, "41 7F", 0, "00 41 00 7F", 0},
        {"unmappable without approximation", 65001, 20127, false, "41 E2 82 AC 42", 0, "41 3F 42",
         1},
        {"CJK to 1252", 65001, 1252, false, "E4 B8 80", 0, "3F", 1},
        {"Symbol alpha", 42, 65001, true, "61 41 20 0A", 0, "CE B1 CE 91 20 0A", 0},
        {"to Symbol", 65563, 42, true, "B1 03 1E 22", 0, "61 A5", 0},
        {"Wingdings", 65567, 65565, true, "4A FC 0D", 0, "3A 26 00 00 14 27 00 00 0D 00 00 00", 0},
        {"to Wingdings", 65001, 65567, true, "E2 98 BA 0A", 0, "4A 0A", 0},
        {"UTF-8 to UTF-16LE with surrogates", 65001, 65563, true, "F0 9F 98 80 41", 0,
         "3D D8 00 DE 41 00", 0},
        {"UTF-16BE to UTF-32BE", 65564, 65566, true, "D8 3D DE 00", 0, "00 01 F6 00", 0},
        {"UTF-16LE cut inside a unit", 65563, 65001, true, "41 00 42", 3, "", 0},
        {"UTF-16LE cut inside a pair", 65563, 65001, true, "41 00 3D D8", 3, "", 0},
        {"UTF-8 cut inside a character", 65001, 65566, true, "41 E2 82", 3, "", 0},
        {"UTF-32LE beyond UTF-8", 65565, 65001, true, "FF FF FF FF", 1, "", 0},
        {"UTF-8 beyond UTF-16", 65001, 65564, false, "F4 90 80 80", 1, "", 0},
        {"UTF-32 beyond Unicode still fits UTF-8 when lenient", 65565, 65001, false,
         "00 00 11 00", 0, "F4 90 80 80", 0},
        // Strict conversions refuse what the source form cannot hold.
        {"strict UTF-32 beyond Unicode", 65565, 65001, true, "00 00 11 00", 1, "", 0},
        {"strict UTF-32 surrogate", 65565, 65001, true, "00 D8 00 00", 1, "", 0},
        {"strict over-long slash", 65001, 65563, true, "C0 AF", 1, "", 0},
        {"lenient over-long slash", 65001, 65563, false, "C0 AF", 0, "2F 00", 0},
        {"strict UTF-8 surrogate", 65001, 65563, true, "ED A0 80", 1, "", 0},
        {"strict lone UTF-16 surrogate", 65563, 65001, true, "00 D8 41 00", 1, "", 0},
        // An invalid lead byte is one unit: the CR after it is kept.
        {"lenient invalid lead", 65001, 65563, false, "E0 0D 0A", 0, "E0 00 0D 00 0A 00", 0},
        {"lenient lone high surrogate", 65563, 65001, false, "00 D8 0D 00", 0, "ED A0 80 0D", 0},
        {"empty input", 65001, 65563, true, "", 0, "", 0},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Ctxt context = get_conversion_context(c.source, c.target, c.strict, 0);
        // Fails the row if the factory picks another implementation, since iconv could give the
        // same bytes and hide that the internal code was not tested.
        ASSERT_EQ(kind_of(context), Kind::internal);
        const Bytes input = bytes(c.input);
        std::vector<std::uint8_t> out(64);
        std::size_t size = out.size();
        // Starts at a count that no row expects, so a context that leaves the counter unwritten is
        // caught.
        std::size_t approximations = 99;
        const int status =
            context->convert_all(input.data(), input.size(), out.data(), size, approximations);
        EXPECT_EQ(status, c.status);
        if (status != 0)
            continue;
        EXPECT_EQ(hex(out.data(), size), c.output);
        EXPECT_EQ(approximations, c.approximations);
    }
}

TEST(InternalConversion, ConvertAllReportsTheSizeNeededWhenTheBufferIsShort)
{
    // Internal, iconv and paired contexts all measure the rest once the room runs out.
    struct Case
    {
        // prefix holds the two bytes that must already be in the buffer when the room runs out.
        EEncoding source;
        EEncoding target;
        const char* input;
        const char* prefix;
    };
    // Each input is five single-byte characters that map to five single bytes. Two fit, so the
    // call must return 2, leave those two in place and raise size from 2 to 5: the total for the
    // whole input, not the three bytes still to come. The pairs select an internal, an iconv and a
    // paired context in that order.
    const Case cases[] = {{65001, 1252, "61 62 63 64 65", "61 62"},
                          {850, 866, "61 62 63 64 65", "61 62"},
                          {65567, 850, "20 9E 20 9E 20", "20 FA"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        const Ctxt context = get_conversion_context(c.source, c.target, true, 0);
        ASSERT_TRUE(context);
        const Bytes input = bytes(c.input);
        std::uint8_t out[2] = {};
        std::size_t size = sizeof out;
        std::size_t approximations = 0;
        EXPECT_EQ(context->convert_all(input.data(), input.size(), out, size, approximations), 2);
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(hex(out, 2), c.prefix);
        // Clears the 5 left by convert_all, so that the next check proves the measurement wrote
        // it. Measuring after a short conversion also shows that the context can be used again.
        size = 0;
        EXPECT_EQ(context->get_converted_size(input.data(), input.size(), size), 0);
        EXPECT_EQ(size, 5u);
    }
}

TEST(InternalConversion, StepsOverAnySplitOfTheInputAndOutput)
{
    // The stream copy feeds pieces and keeps what a step left over; every split of the
    // input and every output room that holds a character must give the whole result.
    const Bytes input = bytes("41 C3 A9 E2 82 AC F0 9F 98 80 7A");
    const Ctxt context = get_conversion_context(65001, 65564, true, 0);
    const Converted whole = convert_whole(*context, input);
    ASSERT_EQ(whole.status, 0);
    for (std::size_t piece = 1; piece <= input.size(); ++piece)
    {
        // Four bytes is the least that works: the surrogate pair of U+1F600 needs them together,
        // and with less room no step could get past it. The odd sizes 5 and 7 leave a spare byte
        // that must stay unused.
        for (std::size_t room_size : {4u, 5u, 6u, 7u, 64u})
        {
            Bytes out;
            Bytes pending;
            std::size_t fed = 0;
            int guard = 0;
            // Runs on after the last piece is fed, because a step that ran out of room leaves
            // input pending. The guard ends a loop that makes no progress; the comparison below
            // then fails instead of the test hanging.
            while ((fed < input.size() || !pending.empty()) && ++guard < 1000)
            {
                // Becomes 0 once all input is fed, so later rounds only drain pending.
                const std::size_t take = std::min(piece, input.size() - fed);
                pending.insert(pending.end(), input.begin() + static_cast<long>(fed),
                               input.begin() + static_cast<long>(fed + take));
                fed += take;
                // convert moves in and o forward and lowers in_left and room. Both pointers are
                // fresh in each round because pending may have moved in memory when it grew.
                const std::uint8_t* in = pending.data();
                std::size_t in_left = pending.size();
                std::uint8_t room_buffer[64];
                std::uint8_t* o = room_buffer;
                std::size_t room = room_size;
                std::size_t approximations = 0;
                const int status = context->convert(in, in_left, o, room, approximations);
                // Status 2 asks for more room and 3 for more input; both are normal between
                // pieces. With pieces of one byte, C3 alone gives 3 and stays pending until A9
                // joins it.
                ASSERT_TRUE(status == 0 || status == 2 || (status == 3 && fed <= input.size()))
                    << status;
                out.insert(out.end(), room_buffer, o);
                // Drops just the bytes the step consumed. An incomplete tail stays at the front,
                // where the next piece is appended to it.
                pending.erase(pending.begin(), pending.begin() + (in - pending.data()));
                if (status == 3 && fed == input.size())
                    FAIL() << "incomplete character at the end of a complete text";
            }
            EXPECT_EQ(hex(out), hex(whole.output)) << "piece " << piece << " room " << room_size;
        }
    }
}

TEST(InternalConversion, Windows1252AgreesWithGlibcOnEveryDefinedByte)
{
    const Ctxt context = get_conversion_context(1252, 65001, true, 0);
    // Bytes that 1252 leaves unassigned. The context maps them to the code points of equal value,
    // while glibc refuses them, so they are compared with a fixed rule instead of the peer.
    const std::set<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 0; b < 256; ++b)
    {
        const Bytes input = {static_cast<std::uint8_t>(b)};
        const Converted ours = convert_whole(*context, input);
        ASSERT_EQ(ours.status, 0) << b;
        if (undefined.count(b))
        {
            // Guards the assumption behind the set above: if glibc began to accept one of these
            // bytes, this line would say so.
            EXPECT_FALSE(iconv_peer("CP1252", "UTF-8", input)) << "glibc now maps " << b;
            // U+0080 to U+00BF encode in UTF-8 as C2 followed by the value itself, so byte 81
            // becomes C2 81.
            const Bytes self = {0xC2, static_cast<std::uint8_t>(b)};
            EXPECT_EQ(ours.output, self) << b;
            continue;
        }
        const std::optional<Bytes> peer = iconv_peer("CP1252", "UTF-8", input);
        ASSERT_TRUE(peer) << b;
        EXPECT_EQ(hex(ours.output), hex(*peer)) << "byte " << b;

        // And back, as glibc does.
        const Converted back = convert_whole(65001, 1252, true, ours.output);
        EXPECT_EQ(back.output, input) << b;
    }
}

TEST(InternalConversion, SymbolTableAgreesWithPerlEncode)
{
    // Perl prints one line of two hex numbers for each byte: the byte and its code point, or 0
    // when decoding does not yield exactly one character. The single quotes keep the shell from
    // expanding $b and $s, and dropping stderr leaves the listing empty when perl or the module is
    // absent.
    const std::string listing = vindle_test::run_command(
        "perl -MEncode -e 'for $b (0x22..0xFF) { my $s = decode(\"symbol\", chr($b), "
        "sub { \"\" }); printf(\"%X %X\\n\", $b, length($s) == 1 ? ord($s) : 0) }' 2>/dev/null");
    if (listing.empty())
        GTEST_SKIP() << "perl Encode is not available";
    // UTF-32BE gives four bytes for each character, high byte first, so the code point can be put
    // together by shifts without a decoder.
    const Ctxt context = get_conversion_context(42, 65566, true, 0);
    std::istringstream lines(listing);
    unsigned byte = 0;
    unsigned code_point = 0;
    int compared = 0;
    // std::hex stays set on the stream, so both numbers are read as hexadecimal.
    while (lines >> std::hex >> byte >> code_point)
    {
        if (code_point == 0)
            continue; // no character in perl's table (0xA0, 0xFF)
        const Converted ours = convert_whole(*context, {static_cast<std::uint8_t>(byte)});
        ASSERT_EQ(ours.output.size(), 4u);
        // Byte 0 is left out because Unicode ends at 10FFFF, which fits in the lower three. For 61
        // the output 00 00 03 B1 gives 3B1.
        const unsigned got =
            static_cast<unsigned>(ours.output[1] << 16 | ours.output[2] << 8 | ours.output[3]);
        EXPECT_EQ(got, code_point) << "byte " << std::hex << byte;
        ++compared;
    }
    // Without a minimum, a listing that failed to parse would compare nothing and still pass. The
    // loop covers 222 bytes, from 22 to FF.
    EXPECT_GE(compared, 200);
    EXPECT_EQ(convert_whole(*context, {0x61}).output, bytes("00 00 03 B1"));
}

TEST(InternalConversion, RandomUnicodeAgreesWithGlibcBetweenAllForms)
{
    struct Form
    {
        EEncoding encoding;
        const char* glibc_name;
    };
    // The names state the byte order, so glibc writes no byte order mark that the contexts would
    // then have to match.
    const Form forms[] = {{65001, "UTF-8"},
                          {65563, "UTF-16LE"},
                          {65564, "UTF-16BE"},
                          {65565, "UTF-32LE"},
                          {65566, "UTF-32BE"}};
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(20240603);
    // Every length class of UTF-8 and UTF-16, avoiding surrogates.
    std::uniform_int_distribution<int> range(0, 3);
    // Picks a length class first and a value within it second. A single draw over the whole range
    // would hardly ever give one-byte or two-byte characters, as most values lie above FFFF.
    auto code_point = [&]() -> std::uint32_t
    {
        switch (range(random))
        {
        case 0:
            return std::uniform_int_distribution<std::uint32_t>(0, 0x7F)(random);
        case 1:
            return std::uniform_int_distribution<std::uint32_t>(0x80, 0x7FF)(random);
        case 2:
        {
            std::uint32_t c;
            // Redraws surrogates, because glibc refuses them in UTF-32 and the peer would then
            // have no result to compare.
            do
                c = std::uniform_int_distribution<std::uint32_t>(0x800, 0xFFFF)(random);
            while (c >= 0xD800 && c <= 0xDFFF);
            return c;
        }
        default:
            return std::uniform_int_distribution<std::uint32_t>(0x10000, 0x10FFFF)(random);
        }
    };
    for (int round = 0; round < 20; ++round)
    {
        Bytes utf32;
        const int length = std::uniform_int_distribution<int>(0, 400)(random);
        for (int i = 0; i < length; ++i)
        {
            const std::uint32_t c = code_point();
            // Low byte first, which makes the buffer valid UTF-32LE, the form glibc converts the
            // other sources from.
            for (int shift = 0; shift < 32; shift += 8)
                utf32.push_back(static_cast<std::uint8_t>(c >> shift));
        }
        // Tries all 25 pairs, including each form to itself. The source bytes come from glibc too,
        // so a fault in one of the contexts cannot spoil the input of another.
        for (const Form& from : forms)
        {
            const std::optional<Bytes> source = iconv_peer("UTF-32LE", from.glibc_name, utf32);
            ASSERT_TRUE(source);
            for (const Form& to : forms)
            {
                const std::optional<Bytes> expected =
                    iconv_peer(from.glibc_name, to.glibc_name, *source);
                ASSERT_TRUE(expected);
                const Converted ours = convert_whole(from.encoding, to.encoding, true, *source);
                ASSERT_EQ(ours.status, 0) << from.glibc_name << " -> " << to.glibc_name;
                ASSERT_EQ(ours.output, *expected)
                    << from.glibc_name << " -> " << to.glibc_name << " round " << round;
            }
        }
    }
}

// The conversion as the library's cursors do it: decode with the source table's
// iterator `at`, encode with the target's `write_at`; a code point the target form
// refuses (1023) ends the conversion with status 1.
Converted convert_with_iterators(EEncoding source, EEncoding target, const Bytes& input)
{
    const ZubMbcsTable* from = ZubMbcsTool::get_table(source);
    const ZubMbcsTable* to = ZubMbcsTool::get_table(target);
    Converted result;
    // Replaces the initial -1, so that empty input, which skips the loop, counts as a success.
    result.status = 0;
    std::size_t at = 0;
    while (at < input.size())
    {
        const std::size_t left = input.size() - at;
        // A tail shorter than one code unit cannot be read at all: one byte left of UTF-16, or one
        // to three of UTF-32.
        if (left < static_cast<std::size_t>(from->code_unit_size))
        {
            result.status = 3;
            break;
        }
        // The checked step: a malformed character is one unit read as its own value; one
        // cut by the end of the input is incomplete.
        const std::uint8_t* p = &input[at];
        const std::uint32_t step =
            from->iterator->inc_within(p, static_cast<std::uint32_t>(left));
        // The length that the first unit announces, without regard to the end of the input.
        // Comparing it with step tells a whole character from a malformed one.
        const std::uint32_t claimed = from->iterator->inc(p);
        // Too long for the rest means incomplete, unless the bytes present already prove it
        // malformed. E2 82 at the end announces three bytes and may still be completed, so the
        // status is 3. E0 0D also announces three, but 0D cannot continue a character, so E0 is
        // read as a single unit.
        if (claimed > left && !(source == ZubEnc::utf8 && zub_utf8_is_malformed(p, static_cast<std::uint32_t>(left))))
        {
            result.status = 3;
            break;
        }
        // Equal lengths mean a whole character, which the iterator decodes. Otherwise the value is
        // that of one unit: a byte for UTF-8, two bytes in the right order for UTF-16. UTF-32 has
        // no branch of its own, so this relies on its two lengths being equal.
        const std::uint32_t c = step == claimed         ? from->iterator->at(p)
                                : source == ZubEnc::utf8 ? p[0]
                                : source == ZubEnc::utf16_le
                                    ? std::uint32_t(p[0] | p[1] << 8)
                                    : std::uint32_t(p[0] << 8 | p[1]);
        std::uint8_t encoded[8];
        try
        {
            const std::uint32_t n = to->iterator->write_at(encoded, 0, c);
            result.output.insert(result.output.end(), encoded, encoded + n);
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(e.code(), 1023);
            // Output written so far is kept, but callers compare it only when the status is 0.
            result.status = 1;
            break;
        }
        // Advances by the checked step, not the announced length, so the bytes after a malformed
        // lead are decoded in their own right.
        at += step;
    }
    return result;
}

TEST(InternalConversion, RandomBytesDecodeAsTheIteratorsDo)
{
    // Any bytes, valid or not: the lenient internal context reads them exactly as the
    // code-point iterators' checked step does.
    const EEncoding forms[] = {65001, 65563, 65564, 65565, 65566};
    std::mt19937 random(77);
    std::uniform_int_distribution<int> any_byte(0, 255);
    std::uniform_int_distribution<int> small_byte(0, 0x10); // UTF-32 within reach of UTF-8
    for (int round = 0; round < 200; ++round)
    {
        for (EEncoding from : forms)
        {
            // Lengths are not rounded to the unit size, so inputs cut inside a unit occur as well.
            Bytes input(std::uniform_int_distribution<std::size_t>(0, 40)(random));
            for (std::size_t i = 0; i < input.size(); ++i)
            {
                // Marks the two high bytes of each UTF-32 unit: offsets 2 and 3 in little-endian
                // order, 0 and 1 in big-endian. Odd rounds draw them from 0 to 10 hex, because
                // with four free bytes almost every unit would lie beyond Unicode and the
                // conversion would often stop at its first character. Even rounds keep them free.
                const bool utf32_high =
                    (from == 65565 && i % 4 >= 2) || (from == 65566 && i % 4 < 2);
                input[i] = static_cast<std::uint8_t>(utf32_high && round % 2 ? small_byte(random)
                                                                             : any_byte(random));
            }
            for (EEncoding to : forms)
            {
                const Converted expected = convert_with_iterators(from, to, input);
                const Ctxt context = get_conversion_context(from, to, false, 0);
                // The greatest growth is one UTF-8 byte to four of UTF-32, so a status of 2 cannot
                // arise from lack of room. The extra 8 gives even empty input a real buffer.
                Bytes out(input.size() * 4 + 8);
                std::size_t size = out.size();
                std::size_t approximations = 0;
                const int status = context->convert_all(input.data(), input.size(), out.data(),
                                                        size, approximations);
                ASSERT_EQ(status, expected.status) << from << " -> " << to << ": " << hex(input);
                if (status == 0)
                {
                    out.resize(size);
                    ASSERT_EQ(hex(out), hex(expected.output))
                        << from << " -> " << to << ": " << hex(input);
                }
            }
        }
    }
}

struct FactoryCase
{
    EEncoding source;
    EEncoding target;
    Kind kind;
    int capabilities;
};

TEST(ConversionFactory, ChoosesInternalThenIconvThenPaired)
{
    // The paired row joins 65567, which converts internally, with 850, which is reached through
    // iconv, so neither kind covers both ends. Its capabilities are 2 although 3 is requested,
    // which shows that the factory can return a context that offers less than was asked.
    const FactoryCase cases[] = {
        {65001, 1252, Kind::internal, 3},
        {42, 65567, Kind::internal, 3},
        {65563, 65563, Kind::internal, 3},
        {850, 866, Kind::iconv, 3},
        {65001, 866, Kind::iconv, 3},
        {65000, 65001, Kind::iconv, 3},
        {10029, 65001, Kind::iconv, 3}, // through the extra name MAC-CENTRALEUROPE
        {65567, 850, Kind::paired, 2},
        {65561, 65545, Kind::none, 0}, // C99 and NEXTSTEP: glibc knows neither
        {437, 850, Kind::none, 0},     // 437 has no name
        {850, 437, Kind::none, 0},
        {65568, 65001, Kind::none, 0},
    };
    for (const FactoryCase& c : cases)
    {
        // Strictness must not affect which implementation is chosen.
        for (bool strict : {true, false})
        {
            const Ctxt context = get_conversion_context(c.source, c.target, strict, 3);
            EXPECT_EQ(kind_of(context), c.kind) << c.source << " -> " << c.target;
            if (!context)
                continue;
            EXPECT_EQ(context->get_capabilities(), c.capabilities);
            EXPECT_EQ(context->get_source_encoding(), c.source);
            EXPECT_EQ(context->get_target_encoding(), c.target);
        }
    }
    // The same pair yields a context when 3 is requested, so it is the request of 4 that makes the
    // factory return null.
    EXPECT_FALSE(get_conversion_context(65001, 1252, true, 4));
}

TEST(ConversionFactory, NullExactlyWhereGlibcKnowsNoName)
{
    // `iconv -l` is the peer: an encoding has a context to UTF-8 when it converts
    // internally or when glibc lists one of its names.
    const std::string listing = vindle_test::run_command("iconv -l 2>/dev/null");
    if (listing.empty())
        GTEST_SKIP() << "iconv -l is not available";
    std::set<std::string> glibc_names;
    std::string name;
    // The added space ends the last name, which would otherwise stay in the buffer and be lost.
    for (char c : listing + " ")
    {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c)))
        {
            // The listing puts slashes after its names, so "UTF-8//" becomes "UTF-8". Slashes
            // inside a name are kept.
            while (!name.empty() && name.back() == '/')
                name.pop_back();
            if (!name.empty())
                glibc_names.insert(name);
            name.clear();
        }
        else
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Checks that the listing was really split into names. With an empty set, encodings known to
    // glibc would be reported as mismatches.
    ASSERT_GT(glibc_names.size(), 100u);

    const auto rows = ZubEncodingNames::get_name_rows();
    int without_context = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const EEncoding encoding = rows[i].encoding;
        // Rows of one encoding must be adjacent: the first row of a run handles the whole run and
        // the others are skipped. If a run were split, each part would be judged by just some of
        // its names.
        if (i > 0 && rows[i - 1].encoding == encoding)
            continue;
        bool known = ZubMbcsInternalConversionCtxt::is_internally_convertible(encoding);
        // One listed name is enough. Names are looked up as the rows spell them, against a set
        // folded to upper case, so a row in lower case would not match.
        for (std::size_t j = i; j < rows.size() && rows[j].encoding == encoding; ++j)
            known = known || glibc_names.count(std::string(rows[j].name)) > 0;
        for (std::string_view extra : ZubMbcsIConversionCtxt::get_extra_iconv_names(encoding))
            known = known || glibc_names.count(std::string(extra)) > 0;
        // One direction is strict and the other lenient, so the rule is checked for both settings
        // with a single pass.
        const Ctxt to_utf8 = get_conversion_context(encoding, 65001, true, 3);
        const Ctxt from_utf8 = get_conversion_context(65001, encoding, false, 3);
        EXPECT_EQ(static_cast<bool>(to_utf8), known) << rows[i].name;
        EXPECT_EQ(static_cast<bool>(from_utf8), known) << rows[i].name;
        without_context += !known;
    }
    // Ensures that at least one encoding took the null branch; otherwise half of the rule would go
    // untested.
    EXPECT_GT(without_context, 0);
}

TEST(ConversionFactory, EncodingCapabilities)
{
    // The second argument of the call is a mask, and the result holds just the requested bits. 932
    // has bit 2 alone, so a request of 7 gives 2 and a request of 5 (bits 4 and 1) gives 0.
    const std::pair<EEncoding, int> cases[] = {
        {65001, 7}, {1252, 7}, {65563, 7}, {65566, 7}, {20127, 7}, {42, 7},
        {932, 2},   {437, 0},  {1200, 2},  {65000, 6}, {28591, 7}, {65568, 5},
    };
    for (const auto& [encoding, capabilities] : cases)
        EXPECT_EQ(ZubMbcsTool::get_encoding_capabilities(encoding, 7), capabilities) << encoding;
    EXPECT_EQ(ZubMbcsTool::get_encoding_capabilities(932, 5), 0);
    EXPECT_EQ(ZubMbcsTool::get_encoding_capabilities(65001, 2), 2);
}

TEST(IconvConversion, TransliteratesOnlyWhenNotStrict)
{
    // Under C.UTF-8 glibc transliterates e-acute as "e".
    const Bytes cafe = text("caf\xC3\xA9");
    // Five input bytes become four: C3 A9 is one character, replaced by one letter and counted as
    // one approximation.
    const Converted lenient = convert_whole(65001, 866, false, cafe);
    EXPECT_EQ(lenient.status, 0);
    EXPECT_EQ(lenient.output, text("cafe"));
    EXPECT_EQ(lenient.approximations, 1u);

    const Ctxt strict = get_conversion_context(65001, 866, true, 0);
    ASSERT_EQ(kind_of(strict), Kind::iconv);
    std::uint8_t out[16];
    std::size_t size = sizeof out;
    std::size_t approximations = 0;
    EXPECT_EQ(strict->convert_all(cafe.data(), cafe.size(), out, size, approximations), 1);

    // 850 -> 866 is iconv too: 850's e-acute (82) has no place in 866.
    EXPECT_EQ(convert_whole(850, 866, false, bytes("63 82")).output, text("ce"));
    EXPECT_EQ(convert_whole(850, 866, true, bytes("41 20")).output, text("A "));
}

TEST(IconvConversion, ErrorsOfTheLibraryBecomeStatuses)
{
    const Ctxt context = get_conversion_context(850, 65001, true, 0);
    ASSERT_EQ(kind_of(context), Kind::iconv);
    // Invalid UTF-8 into iconv, input cut inside a character, and both steps of convert.
    const Ctxt from_utf8 = get_conversion_context(65001, 850, true, 0);
    ASSERT_EQ(kind_of(from_utf8), Kind::iconv);
    // FF cannot occur in UTF-8, so it is an error wherever it stands. C3 opens a two-byte
    // character whose second byte could still arrive, which is why it gets status 3 and not 1.
    const std::pair<const char*, int> inputs[] = {{"41 FF 42", 1}, {"41 C3", 3}};
    for (const auto& [input, status] : inputs)
    {
        const Bytes in = bytes(input);
        std::uint8_t out[16];
        std::size_t size = sizeof out;
        std::size_t approximations = 0;
        EXPECT_EQ(from_utf8->convert_all(in.data(), in.size(), out, size, approximations), status)
            << input;
    }
    const Bytes in = bytes("82 41");
    const std::uint8_t* p = in.data();
    std::size_t left = in.size();
    std::uint8_t out[2];
    std::uint8_t* o = out;
    std::size_t room = sizeof out;
    std::size_t approximations = 0;
    // The character 82 fills both output bytes, so 41 finds no room. The step must report 2 with
    // the finished character written and the input moved past it, leaving 41 for the next call.
    EXPECT_EQ(context->convert(p, left, o, room, approximations), 2);
    EXPECT_EQ(hex(out, 2), "C3 A9");
    EXPECT_EQ(left, 1u);
}

TEST(IconvConversion, StatefulTargetsAreFlushedWhenWritingAndMeasuring)
{
    // The closing shift sequence comes only from the flush after the last input.
    const std::pair<EEncoding, const char*> targets[] = {{65000, "UTF-7"}, {50220, "ISO-2022-JP"}};
    // In ISO-2022-JP this is 41, a three-byte escape, two characters of two bytes, and a
    // three-byte escape back to ASCII: 11 bytes, the last three of which come from the flush. A
    // measurement without the flush would stop at 8.
    const Bytes input = text("A\xE6\x97\xA5\xE6\x9C\xAC");
    for (const auto& [encoding, glibc_name] : targets)
    {
        const std::optional<Bytes> expected = iconv_peer("UTF-8", glibc_name, input);
        ASSERT_TRUE(expected);
        const Ctxt context = get_conversion_context(65001, encoding, true, 0);
        ASSERT_EQ(kind_of(context), Kind::iconv);
        const Converted ours = convert_whole(*context, input);
        EXPECT_EQ(ours.status, 0);
        EXPECT_EQ(hex(ours.output), hex(*expected)) << glibc_name;

        // Too small a buffer still reports the whole size, flush included.
        std::uint8_t out[3];
        std::size_t size = sizeof out;
        std::size_t approximations = 0;
        // This call also leaves the conversion broken off part way, which makes the reuse below a
        // real test that the shift state is reset.
        EXPECT_EQ(context->convert_all(input.data(), input.size(), out, size, approximations), 2);
        EXPECT_EQ(size, expected->size()) << glibc_name;

        // Reusing the context starts again from the initial shift state.
        EXPECT_EQ(hex(convert_whole(*context, input).output), hex(*expected));
    }
}

TEST(PairedConversion, ConvertsWholeBuffersOnly)
{
    const Ctxt context = get_conversion_context(65567, 850, true, 0);
    ASSERT_EQ(kind_of(context), Kind::paired);
    EXPECT_EQ(context->get_capabilities(), 2);

    // Wingdings space and middle dot (U+00B7, FA in 850).
    const Converted ours = convert_whole(*context, bytes("20 9E 20"));
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(hex(ours.output), "20 FA 20");
    // Checks only the measurement, because convert_whole returns before convert_all when the size
    // is 0.
    EXPECT_EQ(convert_whole(*context, {}).output, Bytes());

    const Bytes input = bytes("20");
    const std::uint8_t* p = input.data();
    std::size_t left = input.size();
    std::uint8_t out[8];
    std::uint8_t* o = out;
    std::size_t room = sizeof out;
    std::size_t approximations = 0;
    // Stepwise conversion is refused with 4 even though the input is valid and there is ample
    // room, in keeping with capabilities that lack bit 1.
    EXPECT_EQ(context->convert(p, left, o, room, approximations), 4);

    // A failure of either step comes back: the smiling face has no place in 850.
    std::size_t size = sizeof out;
    // 4A becomes U+263A in the first step, which succeeds; the second step finds no byte for it in
    // 850 and its status 1 is passed on.
    const Bytes smile = bytes("4A");
    EXPECT_EQ(context->convert_all(smile.data(), smile.size(), out, size, approximations), 1);
    // Not strict, glibc transliterates it in the second step.
    const Converted lenient = convert_whole(65567, 850, false, smile);
    EXPECT_EQ(lenient.status, 0);
    // The expected bytes are taken from glibc at run time, since the replacement it picks depends
    // on the locale. A refusal by the peer gives nullopt, which equals no output and fails the
    // check.
    EXPECT_EQ(lenient.output, iconv_peer("UTF-8", "CP850//TRANSLIT", text("\xE2\x98\xBA")));
    EXPECT_EQ(lenient.approximations, 1u);
}

} // namespace

// Found by fuzzing: UTF-16 to EUC-JP of U+08FF, lenient, measured fewer bytes than the
// conversion then needed. Whatever the replacement, measuring and converting agree, into
// a buffer of the measured size and into a larger one.
TEST(IconvConversion, MeasuringAgreesWithConvertingForReplacements)
{
    const Ctxt context = get_conversion_context(ZubEnc::utf16_le, 51932, false, 0);
    ASSERT_TRUE(context);
    // The character stands alone, then between two letters, so a wrong measurement shows both at
    // the end of the input and with text still to follow.
    for (const Bytes& input : {bytes("FF 08"), bytes("41 00 FF 08 42 00")})
    {
        SCOPED_TRACE(hex(input));
        std::size_t measured = 0;
        ASSERT_EQ(context->get_converted_size(input.data(), input.size(), measured), 0);
        // With no extra room a measurement that is too small makes the conversion return 2. With
        // spare room, size must still come down to the measured value and not stay at the buffer's
        // length.
        for (const std::size_t extra : {0, 1, 7})
        {
            Bytes out(measured + extra);
            std::size_t size = out.size();
            std::size_t approximations = 0;
            EXPECT_EQ(context->convert_all(input.data(), input.size(), out.data(), size,
                                           approximations),
                      0);
            EXPECT_EQ(size, measured);
        }
    }
}
