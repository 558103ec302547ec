// XmlSerializer typed values: text forms, defaults and modes, absent items and bad texts,
// data sets, Base64 content and attached streams; the double, date and Base64 forms
// checked against python3 and coreutils.
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubDataSetProfile.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "tests/Zub/zublib/xml/XmlTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vindle_test;
using Element = XmlSerializer::Element;

namespace
{
// A document with one top-level element, `e`, on which each test reads and writes attributes.
// `xml` is declared first, so it exists before the constructor fills `e`.
struct Doc
{
    XmlSerializer xml;
    Element e = nullptr;
    Doc() { xml.AddElement(nullptr, u8("e"), e); }
    // A non-zero result from GetAttribute becomes the marker "<absent>", which keeps an attribute
    // holding empty text ("") apart from one that is not there. `has` relies on the same marker.
    std::string attr(const char* name)
    {
        ZubDescStr value;
        return xml.GetAttribute(e, u8(name), value) == 0 ? str(value) : "<absent>";
    }
    bool has(const char* name) { return attr(name) != "<absent>"; }
    // Stores the text as it is, without a typed writer, so that the readers can be given forms
    // which no writer produces.
    void set(const char* name, const std::string& value)
    {
        xml.SetAttribute(e, u8(name), u8(value));
    }
};

// The description belongs to the calling thread and is that of its latest error, so read it right
// after the call that failed.
std::string pending_item()
{
    return str(ZubError::get_thread_description().item);
}
std::uint32_t pending_sub_code()
{
    return ZubError::get_thread_description().sub_code;
}
} // namespace

TEST(XmlSerializerValues, BooleansModesDefaultsAndAbsence)
{
    Doc d;
    const bool yes = true;
    // Mode 0 leaves out a value equal to its default, while mode 1 writes it all the same. A value
    // that differs from the default, or one that has no default, is written in mode 0 too.
    EXPECT_EQ(0, d.xml.WriteBool(d.e, u8("a"), true, 0, &yes));
    EXPECT_FALSE(d.has("a"));
    EXPECT_EQ(0, d.xml.WriteBool(d.e, u8("a"), true, 1, &yes));
    EXPECT_EQ("yes", d.attr("a"));
    EXPECT_EQ(0, d.xml.WriteBool(d.e, u8("b"), false, 0, &yes));
    EXPECT_EQ("no", d.attr("b"));
    EXPECT_EQ(0, d.xml.WriteBool(d.e, u8("c"), true, 0));
    EXPECT_EQ("yes", d.attr("c"));

    bool value = false;
    EXPECT_EQ(0, d.xml.ReadBool(d.e, u8("a"), value));
    EXPECT_TRUE(value);
    // Only the exact words count: a capital letter, a trailing space, a digit or empty text gives
    // 1090, although the attribute is present.
    for (const char* bad : {"Yes", "", "1", "yes "})
    {
        d.set("bad", bad);
        EXPECT_EQ(1090, d.xml.ReadBool(d.e, u8("bad"), value)) << bad;
    }
    // Absent: the default with 0, else 1116 naming the attribute.
    const bool no = false;
    // Starts as the opposite of the default, so that false can only have come from `no`.
    value = true;
    EXPECT_EQ(0, d.xml.ReadBool(d.e, u8("missing"), value, &no));
    EXPECT_FALSE(value);
    EXPECT_EQ(1116, d.xml.ReadBool(d.e, u8("missing"), value));
    EXPECT_EQ(1u, pending_sub_code());
    EXPECT_EQ("missing", pending_item());
    // An element's text (empty name) is never absent.
    Element t = nullptr;
    // With an empty name the typed calls work on the element's own text instead of an attribute. A
    // new element without text therefore reads as an empty string with result 0, not 1116.
    d.xml.AddElement(d.e, u8("t"), t);
    ZubDescStr text;
    EXPECT_EQ(0, d.xml.ReadString(t, ZubDescStr(), text));
    EXPECT_EQ(0, d.xml.WriteBool(t, ZubDescStr(), true, 0));
    // The default is false, so a true result shows that the stored text "yes" won over it.
    EXPECT_EQ(0, d.xml.ReadBool(t, ZubDescStr(), value, &no));
    EXPECT_TRUE(value);
    EXPECT_EQ("<t>yes</t>", str(d.xml.GetXML(t, false)));
}

TEST(XmlSerializerValues, Integers)
{
    Doc d;
    d.xml.WriteInt(d.e, u8("a"), -5, 0);
    // The smallest 32-bit value has no positive counterpart of the same width, so text made by
    // negating first would go wrong here.
    d.xml.WriteInt(d.e, u8("b"), std::numeric_limits<std::int32_t>::min(), 0);
    EXPECT_EQ("-5", d.attr("a"));
    EXPECT_EQ("-2147483648", d.attr("b"));
    const std::int32_t def = 7;
    d.xml.WriteInt(d.e, u8("c"), 7, 0, &def);
    EXPECT_FALSE(d.has("c"));
    // Mode 2 writes the value although it equals the default, where mode 0 has just left it out.
    d.xml.WriteInt(d.e, u8("c"), 7, 2, &def);
    EXPECT_EQ("7", d.attr("c"));

    std::int32_t i = 0;
    EXPECT_EQ(0, d.xml.ReadInt(d.e, u8("b"), i));
    EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), i);
    // Each row gives one text and the result code expected from each of the four readers. For
    // example "2147483648" is one above the signed 32-bit maximum, so only ReadInt refuses it. The
    // unsigned readers refuse any sign: "-1" must not wrap to a large number, and even "+12" gives
    // 1090, though the signed readers take it.
    const struct
    {
        const char* text;
        int i32, u32, i64, u64;
    } cases[] = {
        {"12a", 1090, 1090, 1090, 1090},
        {"", 1090, 1090, 1090, 1090},
        {"+", 1090, 1090, 1090, 1090},
        {"- 5", 1090, 1090, 1090, 1090},
        {"2147483647", 0, 0, 0, 0},
        {"2147483648", 1090, 0, 0, 0},
        {"-2147483649", 1090, 1090, 0, 1090},
        {"-1", 0, 1090, 0, 1090},
        {"+12", 0, 1090, 0, 1090},
        {"4294967296", 1090, 1090, 0, 0},
        {"9223372036854775808", 1090, 1090, 1090, 0},
        {"-9223372036854775808", 1090, 1090, 0, 1090},
        {"18446744073709551616", 1090, 1090, 1090, 1090},
    };
    // The same attribute is rewritten for each row and read by all four readers. Only the codes
    // are compared here; the values are checked by the round trips below.
    for (const auto& c : cases)
    {
        d.set("v", c.text);
        std::int32_t a = 0;
        std::uint32_t b = 0;
        std::int64_t x = 0;
        std::uint64_t y = 0;
        EXPECT_EQ(c.i32, d.xml.ReadInt(d.e, u8("v"), a)) << c.text;
        EXPECT_EQ(c.u32, d.xml.ReadUInt(d.e, u8("v"), b)) << c.text;
        EXPECT_EQ(c.i64, d.xml.ReadInt64(d.e, u8("v"), x)) << c.text;
        EXPECT_EQ(c.u64, d.xml.ReadUInt64(d.e, u8("v"), y)) << c.text;
    }
    // 64-bit extremes round-trip.
    for (std::int64_t v :
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()})
    {
        std::int64_t back = 0;
        d.xml.WriteInt64(d.e, u8("w"), v, 0);
        EXPECT_EQ(0, d.xml.ReadInt64(d.e, u8("w"), back));
        EXPECT_EQ(v, back);
    }
    std::uint64_t back = 0;
    // 2^64 - 1 does not fit a signed 64-bit number, so this passes only if the unsigned path never
    // goes through a signed one.
    d.xml.WriteUInt64(d.e, u8("w"), std::numeric_limits<std::uint64_t>::max(), 0);
    EXPECT_EQ("18446744073709551615", d.attr("w"));
    EXPECT_EQ(0, d.xml.ReadUInt64(d.e, u8("w"), back));
    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), back);

    CZUBList<std::int32_t> list;
    // AddTail returns the list's own node, and ReadIntItem stores straight into that node's value.
    // It starts at 0, so 42 must come from the attribute.
    auto* item = list.AddTail(0);
    d.set("v", "42");
    EXPECT_EQ(0, d.xml.ReadIntItem(d.e, u8("v"), item));
    EXPECT_EQ(42, item->value);
}

TEST(XmlSerializerValues, DoublesAgainstPythonStruct)
{
    Doc d;
    // A double is written as its eight bytes in hexadecimal, lowest byte first: 1.0 has the bits
    // 3FF0000000000000, which gives 000000000000F03F.
    d.xml.WriteDouble(d.e, u8("a"), 1.0, 0);
    EXPECT_EQ("000000000000F03F", d.attr("a"));
    const double values[] = {0.0,
                             -0.0,
                             1.5,
                             -2.25,
                             1e300,
                             -1e-300,
                             123456.789,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};
    // All values go into a single script, so Python starts once and its output is compared as one
    // text with one line per value.
    std::string script = "import struct\n";
    std::string ours;
    for (double v : values)
    {
        d.xml.WriteDouble(d.e, u8("v"), v, 1);
        ours += d.attr("v") + "\n";
        char literal[64];
        // Seventeen significant digits identify every double exactly, so Python rebuilds the same
        // bits. The forms "inf", "-inf", "nan" and "-0" are also understood by its float().
        std::snprintf(literal, sizeof literal, "%.17g", v);
        const std::string text = "float('" + std::string(literal) + "')";
        script += "print(struct.pack('<d', " + text + ").hex().upper())\n";
        double back = 0;
        EXPECT_EQ(0, d.xml.ReadDouble(d.e, u8("v"), back));
        // NaN is unequal even to itself and needs its own test. On the other hand -0.0 == 0.0
        // holds, so a lost sign of zero would show only in the comparison with Python's bytes.
        EXPECT_TRUE(back == v || (std::isnan(back) && std::isnan(v)));
    }
    TempFile program(script);
    // The output comes back without its last line break, which is added again because `ours` ends
    // with one.
    EXPECT_EQ(run("python3 " + program.path) + "\n", ours);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN as both value and default must still count as equal and be left out, which a plain ==
    // would not achieve.
    d.xml.WriteDouble(d.e, u8("n"), nan, 0, &nan);
    EXPECT_FALSE(d.has("n"));
    double out = 0;
    // The bad texts have 15 digits, 17 digits, a letter beyond F and a space among 16 characters.
    // The length and every character must therefore be right.
    for (const char* bad :
         {"000000000000F03", "000000000000F03F0", "000000000000F03G", "00000000 000F03F"})
    {
        d.set("bad", bad);
        EXPECT_EQ(1090, d.xml.ReadDouble(d.e, u8("bad"), out)) << bad;
    }
    // Lower-case digits are accepted here, unlike in the GUID reader, which refuses them.
    d.set("lower", "000000000000f03f");
    EXPECT_EQ(0, d.xml.ReadDouble(d.e, u8("lower"), out));
    EXPECT_EQ(1.0, out);
}

TEST(XmlSerializerValues, DatesInBothForms)
{
    Doc d;
    // Dates count days from 30 December 1899, with the time as the fraction: 41000 is 1 April 2012
    // and .5 is noon UTC.
    const ZubDate date = ZubDate(41000.5);
    d.xml.WriteDateTime(d.e, u8("a"), date, 0);
    EXPECT_EQ("000000001005E440", d.attr("a"));
    // Modes 1 and 3 give readable text in the local zone. The expected +0000 needs the test
    // process to run in a zone without an offset on that date.
    d.xml.WriteDateTime(d.e, u8("b"), date, 1);
    EXPECT_EQ("2012-04-01 12:00:00.000 +0000", d.attr("b"));
    d.xml.WriteDateTime(d.e, u8("b2"), date, 3);
    EXPECT_EQ("2012-04-01 12:00:00.000 +0000", d.attr("b2"));
    {
        // The zone matters only while the text is being made, so the block covers just the write.
        // Noon UTC becomes 14:00 in Berlin's summer time.
        ScopedZone berlin("Europe/Berlin");
        d.xml.WriteDateTime(d.e, u8("c"), date, 1);
    }
    EXPECT_EQ("2012-04-01 14:00:00.000 +0200", d.attr("c"));
    ZubDate back;
    EXPECT_EQ(0, d.xml.ReadDateTime(d.e, u8("a"), back));
    EXPECT_EQ(41000.5, back.to_double());
    EXPECT_EQ(1090, d.xml.ReadDateTime(d.e, u8("b"), back)); // readable text is not read back

    const ZubDate unset;
    // An unset date equal to its default is left out in mode 0, but mode 1 writes the attribute
    // with empty text.
    d.xml.WriteDateTime(d.e, u8("u"), unset, 0, &unset);
    EXPECT_FALSE(d.has("u"));
    d.xml.WriteDateTime(d.e, u8("u"), unset, 1, &unset);
    EXPECT_EQ("", d.attr("u"));
}

TEST(XmlSerializerValues, ReadableDatesAgainstPythonZoneinfo)
{
    // Around the 2021 spring change in Berlin (27/28 March, 01:00 UTC) and the autumn one
    // in New York (7 November 2021, 06:00 UTC).
    const double days[] = {44282.5, 44283.0, 44283.04, 44283.05, 44507.2, 44507.3, 44507.26};
    // Each zone is tried on all days, including those of the other zone's change. In fractions of
    // a day, 44283.04 is 00:57:36 UTC and 44283.05 is 01:12:00, one on each side of Berlin's
    // change; 44507.2 (04:48) and 44507.26 (06:14:24) enclose New York's.
    for (const char* zone : {"Europe/Berlin", "America/New_York"})
    {
        std::string ours;
        // The days are added to the base in UTC and only then converted, so the sum itself never
        // crosses a clock change.
        std::string script =
            "import datetime, zoneinfo\nz = zoneinfo.ZoneInfo('" + std::string(zone) +
            "')\nbase = datetime.datetime(1899, 12, 30, tzinfo=datetime.timezone.utc)\n";
        for (double day : days)
        {
            Doc d;
            {
                ScopedZone scoped(zone);
                d.xml.WriteDateTime(d.e, u8("d"), ZubDate(day), 1);
            }
            ours += d.attr("d") + "\n";
            // strftime has no field for milliseconds, so they are cut from the microseconds and
            // put between the seconds and the offset by hand.
            script += "t = (base + datetime.timedelta(days=" + std::to_string(day) +
                      ")).astimezone(z)\nprint(t.strftime('%Y-%m-%d %H:%M:%S.') + '%03d' % "
                      "(t.microsecond // 1000) + t.strftime(' %z'))\n";
        }
        TempFile program(script);
        EXPECT_EQ(run("python3 " + program.path) + "\n", ours) << zone;
    }
}

TEST(XmlSerializerValues, StringsGuidsColoursEncodingsEnums)
{
    Doc d;
    const ZubDescStr def = u8("x");
    d.xml.WriteString(d.e, u8("s"), u8("x"), 0, &def);
    EXPECT_FALSE(d.has("s"));
    d.xml.WriteString(d.e, u8("s"), u8("X"), 0, &def); // no case folding
    EXPECT_EQ("X", d.attr("s"));
    CZUBFileName file;
    // For an absent attribute the default, given as plain text, ends up in the file name object.
    EXPECT_EQ(0, d.xml.ReadFileName(d.e, u8("none"), file, &def));
    EXPECT_EQ("x", str(file));

    ZubGuid guid;
    guid.generate();
    d.xml.WriteGuid(d.e, u8("g"), guid, 0);
    const std::string guid_text = d.attr("g");
    // The text is 32 upper-case hexadecimal digits without braces or hyphens.
    ASSERT_EQ(32u, guid_text.size());
    EXPECT_EQ(std::string::npos, guid_text.find_first_not_of("0123456789ABCDEF"));
    ZubGuid back(ZubGuid::ENone);
    EXPECT_EQ(0, d.xml.ReadGuid(d.e, u8("g"), back));
    EXPECT_EQ(guid, back);
    // The refused texts have 31 digits, 33 digits, lower-case letters and a G.
    for (std::string bad :
         {guid_text.substr(1), guid_text + "0", std::string("0123456789abcdef0123456789ABCDEF"),
          std::string("0123456789ABCDEF0123456789ABCDEG")})
    {
        d.set("bad", bad);
        // `kept` starts with a known GUID to show that a refused text leaves the caller's value
        // unchanged.
        ZubGuid kept = guid;
        EXPECT_EQ(1090, d.xml.ReadGuid(d.e, u8("bad"), kept)) << bad;
        EXPECT_EQ(guid, kept) << bad;
    }

    // A colour with alpha 0 is left out in all three modes, even though no default is given.
    const ZubColour transparent{1, 2, 3, 0};
    for (int mode : {0, 1, 2})
        d.xml.WriteColour(d.e, u8("t"), transparent, mode);
    EXPECT_FALSE(d.has("t"));
    // The text lists the first three members in reverse: {0x33, 0x22, 0x11} becomes #112233. An
    // alpha of 255 is not written; any other non-zero alpha, such as 0x80, follows as a fourth
    // pair.
    d.xml.WriteColour(d.e, u8("o"), ZubColour{0x33, 0x22, 0x11, 255}, 0);
    EXPECT_EQ("#112233", d.attr("o"));
    d.xml.WriteColour(d.e, u8("h"), ZubColour{0x33, 0x22, 0x11, 0x80}, 0);
    EXPECT_EQ("#11223380", d.attr("h"));
    ZubColour colour{9, 9, 9, 9};
    // An absent colour without a default gives 1116 and also clears the target to all zeros,
    // unlike the GUID reader with a bad text.
    EXPECT_EQ(1116, d.xml.ReadColour(d.e, u8("none"), colour));
    EXPECT_EQ((ZubColour{0, 0, 0, 0}), colour);
    EXPECT_EQ(0, d.xml.ReadColour(d.e, u8("h"), colour));
    EXPECT_EQ((ZubColour{0x33, 0x22, 0x11, 0x80}), colour);
    // Five digits fit neither the six-digit nor the eight-digit form. The reader still returns 0
    // and yields the all-zero colour, so callers cannot tell such a text from a transparent colour
    // by the code.
    d.set("bad", "#12345");
    colour = ZubColour{9, 9, 9, 9};
    EXPECT_EQ(0, d.xml.ReadColour(d.e, u8("bad"), colour));
    EXPECT_EQ((ZubColour{0, 0, 0, 0}), colour);

    // Mode 1 writes the encoding's name, while modes 0 and 2 write its number.
    for (int mode : {0, 1, 2})
    {
        d.xml.WriteEncoding(d.e, u8("enc"), 65566, mode);
        EXPECT_EQ(mode == 1 ? "UTF-32BE (Unicode 32 bits, big endian)" : "65566", d.attr("enc"))
            << mode;
    }

    const auto namer = [](int v) { return u8(v == 1 ? "one" : "other"); };
    const int one = 1;
    // A default value is left out in mode 1 as well, which differs from WriteBool. Otherwise the
    // text comes from `namer` even in mode 0.
    for (int mode : {0, 1})
        d.xml.WriteEnum(d.e, u8("mode"), 1, mode, &one, namer);
    EXPECT_FALSE(d.has("mode"));
    d.xml.WriteEnum(d.e, u8("mode"), 2, 0, &one, namer);
    EXPECT_EQ("other", d.attr("mode"));
    // Returning false makes ReadEnum fail with 1090 and a message that quotes both the text and
    // the attribute's name.
    const auto parser = [](const ZubDescStr& text, int& v)
    {
        if (str(text) != "one")
            return false;
        v = 1;
        return true;
    };
    d.set("mode", "x");
    int value = 0;
    EXPECT_EQ(1090, d.xml.ReadEnum(d.e, u8("mode"), value, nullptr, parser));
    EXPECT_EQ("'x' is not a valid value for 'mode'",
              str(ZubError::get_thread_description().message));
    d.set("mode", "one");
    EXPECT_EQ(0, d.xml.ReadEnum(d.e, u8("mode"), value, nullptr, parser));
    EXPECT_EQ(1, value);
}

TEST(XmlSerializerValues, BinaryContentAgainstCoreutils)
{
    // The factor 37 is odd, so every run of 256 bytes contains each byte value once, zero bytes
    // included.
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    ZubByteStream stream;
    ZubByteStreamIter writer(&stream);
    writer.write(bytes.data(), bytes.size());
    Doc d;
    ZubByteStreamConstIter reader(&stream, 0);
    EXPECT_EQ(0, d.xml.WriteBinary(d.e, reader));
    // 1000 bytes make 334 groups of four characters, 1336 in all, split into text nodes of 800 and
    // 536. The first 800 hold exactly 600 bytes, so no padding falls in the middle.
    ASSERT_EQ(2, d.e->child_count());
    EXPECT_EQ(801u, d.e->child_at(0)->name.get_byte_length()); // "#" and 800 characters
    EXPECT_EQ(537u, d.e->child_at(1)->name.get_byte_length());
    ZubDescStr text;
    d.xml.GetElementText(d.e, text);
    TempFile encoded(str(text));
    TempFile original(bytes);
    int status = -1;
    // The status is that of cmp, the last command of the pipe, which also reports a decoded text
    // that ends too early.
    run_command("base64 -d " + encoded.path + " | cmp - " + original.path, &status);
    EXPECT_EQ(0, status);

    ZubByteStream back;
    ZubByteStreamIter back_writer(&back);
    EXPECT_EQ(0, d.xml.ReadBinary(d.e, back_writer));
    std::string read(1000, '\0');
    ASSERT_TRUE(back.read(0, read.data(), read.size()));
    EXPECT_EQ(bytes, read);
}

TEST(XmlSerializerValues, AttachedStreams)
{
    Doc d;
    ZubByteStream source;
    ZubByteStreamIter writer(&source);
    writer.write("abcdef", 6);
    // The attribute receives only the stream's index, 0 for the first one; the bytes are held
    // apart and counted by GetAttachedStreamsLength.
    EXPECT_EQ(0, d.xml.WriteStream(d.e, u8("s"), source, 0));
    EXPECT_EQ("0", d.attr("s"));
    std::uint64_t length = 0;
    d.xml.GetAttachedStreamsLength(length);
    EXPECT_EQ(6u, length);
    ZubByteStream out;
    EXPECT_EQ(0, d.xml.ReadStream(d.e, u8("s"), out));
    std::string read(6, '\0');
    ASSERT_TRUE(out.read(0, read.data(), 6));
    EXPECT_EQ("abcdef", read);
    d.xml.GetAttachedStreamsLength(length);
    EXPECT_EQ(0u, length); // the entry stays, empty
    // Only entry 0 exists, so index 1 is out of range and gives 1039.
    d.set("s", "1");
    EXPECT_EQ(1039, d.xml.ReadStream(d.e, u8("s"), out));
}

namespace
{
// Each row holds an id, the id of the member whose value it shares (or -1), the path, the path's
// length, its encoding and the type. The length must be kept in step with the text. Member 6
// shares member 1 and so shows -3 as well; member 7 never gets a value and must not appear in the
// output.
const ZubDataSetProfile::SMemberTableEntry data_members[] = {
    {1, -1, "@count", 6, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32},
    {2, -1, "big/@value", 10, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT64},
    {3, -1, "ratio", 5, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_DOUBLE},
    {4, -1, "@level", 6, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_BYTE},
    {5, -1, "@label", 6, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_STRING},
    {6, 1, "@alias", 6, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32},
    {7, -1, "absent", 6, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32},
};
} // namespace

TEST(XmlSerializerValues, DataSets)
{
    // The count 7 is written by hand and must follow the number of rows in the table.
    ZubSmartPtr<ZubDataSetProfile> profile(
        new ZubDataSetProfile(ZubDataSetProfile::SMemberTable{data_members, 7}));
    ZubDataSet set(profile);
    // The value is passed as unsigned bits, 4294967293, and turns into -3 again through the
    // member's signed type. Setting by id also makes the member present, while the typed setters
    // below are followed by set_present.
    set.set_value(1, static_cast<std::uint32_t>(-3));
    set.set_value(2, 1ull << 40);
    const auto& ratio = *profile->find_member_by_id(3);
    const auto& level = *profile->find_member_by_id(4);
    const auto& label = *profile->find_member_by_id(5);
    set.set_double(ratio, 1.0);
    set.set_byte(level, 255);
    set.set_string(label, u8("a<b"));
    for (const auto* member : {&ratio, &level, &label})
        set.set_present(*member, true);
    XmlSerializer xml;
    EXPECT_EQ(0, xml.SaveToXML(nullptr, u8("set"), &set, 1));
    // Member names are paths: "ratio" is an element holding the value as its text.
    EXPECT_EQ("<set count=\"-3\" level=\"255\" label=\"a&lt;b\" alias=\"-3\" >"
              "<big value=\"1099511627776\" /><ratio>000000000000F03F</ratio></set>",
              str(xml.GetXML()));
    EXPECT_EQ(0, xml.SaveToXML(nullptr, u8("none"), nullptr, 0));
    EXPECT_EQ(1002, xml.LoadFromXML(nullptr, u8("set"), &set));

    // A profile refuses unknown types, so one is forced in to reach the defensive branch.
    const ZubDataSetProfile::SMemberTableEntry odd[] = {
        {1, -1, "odd", 3, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32},
    };
    ZubSmartPtr<ZubDataSetProfile> odd_profile(
        new ZubDataSetProfile(ZubDataSetProfile::SMemberTable{odd, 1}));
    ZubDataSet odd_set(odd_profile);
    odd_set.set_value(1, 1);
    // The type is changed only after the value has been stored under a valid one, so that saving
    // is the first step to meet it.
    const_cast<ZubDataSetProfile::SDataDescription&>(odd_profile->get_member(0)).type = 5;
    EXPECT_EQ(1002, xml.SaveToXML(nullptr, u8("odd"), &odd_set, 0));
    EXPECT_EQ("in XmlSerializer::SaveToXML, dataset data type not handled",
              str(ZubError::get_thread_description().message));
}

namespace
{
// Supplies the phrase that goes before an error message, built from the argument that the caller
// handed to Mandatory or WithContext.
struct Context : XmlSerializer::IErrorContext
{
    ZubDescStr describe_error_context(const ZubDescStr& argument) const override
    {
        return u8("in record '" + str(argument) + "'");
    }
};
} // namespace

TEST(XmlSerializerValues, MandatoryAndContextWording)
{
    Context context;
    const struct
    {
        int kind;
        const char* item;
        const char* text;
    } cases[] = {
        {XmlSerializer::item_element_path, "a/b",
         "in record 'r', mandatory element with path 'a/b' not found"},
        {XmlSerializer::item_attribute, "x", "in record 'r', mandatory attribute 'x' not found"},
        {XmlSerializer::item_child_element, "c",
         "in record 'r', mandatory child element 'c' not found"},
    };
    for (const auto& c : cases)
    {
        // absent() leaves the kind and the item in the thread's description and returns the code.
        // Mandatory then adds the context to that description, so no other failing call may come
        // in between.
        const int code =
            XmlSerializer::absent(static_cast<XmlSerializer::EItemKind>(c.kind), u8(c.item));
        EXPECT_EQ(1116, XmlSerializer::Mandatory(code, context, u8("r")));
        EXPECT_EQ(c.text, str(ZubDescriptiveError(ZubError(1116)).get_full_text()));
    }
    // A code without a matching description, and 0, pass through unchanged.
    EXPECT_EQ(5, XmlSerializer::WithContext(5, context, u8("r")));
    EXPECT_EQ(0, XmlSerializer::Mandatory(0, context, u8("r")));
    // The temporary object is dropped at once; it is created because its constructor sets the
    // thread's description, which WithContext then extends.
    ZubError(1090, "bad value");
    EXPECT_EQ(1090, XmlSerializer::WithContext(1090, context, u8("r")));
    EXPECT_EQ("in record 'r', bad value", str(ZubError::get_thread_description().message));
}
