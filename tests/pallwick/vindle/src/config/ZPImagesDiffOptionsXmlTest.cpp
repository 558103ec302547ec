// The XML form of the image difference settings: attributes checked by xmllint, colour
// texts against python3, the reading rules, the empty element name and round trips.
#include "pallwick/vindle/src/config/ZPImagesDiffOptionsXml.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace vindle_test;
using Element = XmlSerializer::Element;
using Options = ZPImagesDiff::SDiffOptions;

namespace
{
std::string image_document(const Options& options, int mode,
                           const ZubDescStr& name = u8("comparison"))
{
    XmlSerializer xml;
    Element root = nullptr;
    EXPECT_EQ(0, xml.CreateElement(nullptr, u8("root"), root));
    // Written to the root before the options, so that with an empty element name the test can see
    // the options' attributes follow one the caller already set.
    EXPECT_EQ(0, xml.WriteString(root, u8("default_view"), u8("3"), 0));
    EXPECT_EQ(0, SaveImagesDiffOptionsToXML(xml, root, name, options, mode));
    return str(xml.GetXML());
}

// Hands back the load code without judging it, since several tests expect 1090 or 1116. The
// thread's error description is cleared afterwards so that an expected failure leaves nothing
// behind for later checks.
int load_image(const std::string& text, Options& options, const ZubDescStr& name = u8("comparison"))
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text))) << text;
    Element root = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("root"), root));
    const int code = LoadImagesDiffOptionsFromXML(xml, root, name, options);
    ZubError::clear_thread_description();
    return code;
}

// The attribute names of "comparison" in document order, one a line (ElementTree), after
// xmllint accepted the document.
std::string attribute_list(const std::string& document)
{
    // The temporary file has to outlive both commands, as xmllint and python3 each open it by
    // path.
    TempFile file(document);
    int status = -1;
    run_command("xmllint --noout " + file.path, &status);
    EXPECT_EQ(0, status) << document;
    return run("python3 -c " +
               shell_quoted(
                   "import sys, xml.etree.ElementTree as E\n"
                   "print('\\n'.join(E.parse(sys.argv[1]).getroot().find('comparison').attrib))") +
               " " + file.path);
}

// An alpha of 0 marks a colour as unset, whatever the tests use it for: building options or
// stating the expected result.
const ZubColour unset{0, 0, 0, 0};
} // namespace

TEST(ImagesDiffOptionsXml, UnsetColoursAreNotWritten)
{
    Options options;
    // Set explicitly because the defaults do contain colours, for example white for exact_colour,
    // and those would be written.
    options.exact_colour = options.diff_colour = options.intermediate_colour =
        options.blanking_colour = unset;
    for (int mode : {0, 1})
    {
        const std::string document = image_document(options, mode);
        EXPECT_EQ("exactness_threshold\ndifference_threshold\nchanel_per_chanel\ncompute_"
                  "psnr\nsimple_diff_counters",
                  attribute_list(document));
        // Begins with the default colours, so an alpha of 0 after loading proves that an absent
        // attribute resets the colour instead of leaving it alone.
        Options read;
        ASSERT_EQ(0, load_image(document, read));
        EXPECT_EQ(0, read.exact_colour.alpha);
        EXPECT_EQ(0, read.diff_colour.alpha);
        EXPECT_EQ(0, read.intermediate_colour.alpha);
        EXPECT_EQ(0, read.blanking_colour.alpha);
        EXPECT_TRUE(read == options);
    }
}

TEST(ImagesDiffOptionsXml, ColourTexts)
{
    Options options;
    // The bytes are in the order blue, green, red, alpha, while the text has red first: {0x56,
    // 0x34, 0x12, 255} becomes "#123456". Full alpha is left out; 0x80 is appended, giving
    // "#12345680".
    options.exact_colour = ZubColour{0x56, 0x34, 0x12, 255};
    options.diff_colour = ZubColour{0x56, 0x34, 0x12, 0x80};
    options.intermediate_colour = ZubColour{0xAB, 0xCD, 0xEF, 1};
    const std::string document = image_document(options, 0);
    // python3 formats the expected texts from the bytes.
    const std::string expected = run(
        "python3 -c " +
        shell_quoted("for b, g, r, a in [(0x56, 0x34, 0x12, 255), (0x56, 0x34, 0x12, 0x80), (0xAB, "
                     "0xCD, 0xEF, 1)]:\n"
                     "    print('#%02X%02X%02X' % (r, g, b) + ('' if a == 255 else '%02X' % a))"));
    EXPECT_EQ(expected, "#123456\n#12345680\n#EFCDAB01");
    // blanking_colour was not assigned, so its default white appears as the fourth attribute.
    EXPECT_NE(std::string::npos,
              document.find("exact_colour=\"#123456\" diff_colour=\"#12345680\" "
                            "intermediate_colour=\"#EFCDAB01\" blanking_colour=\"#FFFFFF\""))
        << document;

    struct Case
    {
        const char* text;
        ZubColour colour;
    };
    // A three-digit text doubles its digits: "#F00" is read as FF, 00, 00, thus red 255.
    // Lower-case digits are accepted, and a colour name or a five-digit text yields an unset
    // colour.
    const Case cases[] = {
        {"#F00", ZubColour{0, 0, 255, 255}},
        {"#ff000080", ZubColour{0, 0, 255, 0x80}},
        {"red", unset},
        {"#12345", unset},
    };
    for (const Case& c : cases)
    {
        Options read;
        const std::string text =
            std::string("<root><comparison exactness_threshold=\"1\" difference_threshold=\"2\" "
                        "chanel_per_chanel=\"no\" exact_colour=\"") +
            c.text + "\" compute_psnr=\"yes\" simple_diff_counters=\"no\"/></root>";
        // The code is 0 even for the unreadable colours: a bad colour text does not fail the load,
        // unlike a bad flag, which gives 1090.
        ASSERT_EQ(0, load_image(text, read)) << c.text;
        // For an unset colour just the alpha is compared, so the other bytes are left open.
        if (c.colour.alpha == 0)
            EXPECT_EQ(0, read.exact_colour.alpha) << c.text;
        else
            EXPECT_TRUE(read.exact_colour == c.colour) << c.text;
        // Absent colours become unset; the read went on to the end.
        EXPECT_EQ(0, read.diff_colour.alpha);
        EXPECT_TRUE(read.compute_psnr);
        EXPECT_FALSE(read.simple_diff_counters);
    }
}

TEST(ImagesDiffOptionsXml, Reading)
{
    // Without "simple_diff_counters": 1090 after the eight earlier members were stored.
    Options read;
    read.simple_diff_counters = true;
    EXPECT_EQ(
        1090,
        load_image("<root><comparison exactness_threshold=\"4\" difference_threshold=\"-5\" "
                   "chanel_per_chanel=\"yes\" exact_colour=\"#010203\" diff_colour=\"#040506\" "
                   "intermediate_colour=\"#070809\" blanking_colour=\"#0A0B0C\" "
                   "compute_psnr=\"yes\"/></root>",
                   read));
    // The members are stored as they are read and are not rolled back on failure. A caller that
    // gets 1090 may therefore hold a partly changed object.
    EXPECT_EQ(4, read.exactness_threshold);
    EXPECT_EQ(-5, read.difference_threshold);
    EXPECT_TRUE(read.chanel_per_chanel);
    // "#010203" has red 1, green 2 and blue 3, which gives {3, 2, 1, 255} in byte order, with full
    // alpha because the text has none.
    EXPECT_TRUE(read.exact_colour == (ZubColour{3, 2, 1, 255}));
    EXPECT_TRUE(read.blanking_colour == (ZubColour{0x0C, 0x0B, 0x0A, 255}));
    EXPECT_TRUE(read.compute_psnr);

    for (const char* attribute :
         {"exactness_threshold", "difference_threshold", "chanel_per_chanel", "compute_psnr"})
    {
        std::string text = image_document(Options(), 0);
        const auto at = text.find(std::string(attribute) + "=");
        // Cuts from the name through the closing quote and the following space. For
        // exactness_threshold="0" the closing quote is at offset 22, so 24 characters go: 23 of
        // attribute and one space. This works because another attribute follows each of the four
        // names.
        text.erase(at, text.find('"', text.find('"', at) + 1) + 2 - at);
        Options o;
        EXPECT_EQ(1090, load_image(text, o)) << text;
    }

    Options negative;
    negative.difference_threshold = -5;
    const std::string document = image_document(negative, 0);
    EXPECT_NE(std::string::npos, document.find("difference_threshold=\"-5\"")) << document;
    Options back;
    ASSERT_EQ(0, load_image(document, back));
    EXPECT_EQ(-5, back.difference_threshold);

    std::string numeric = document;
    // 22 is the length of chanel_per_chanel="no": 17 for the name, one for the equals sign and
    // four for the quoted value. The flag must be spelled as a word; "1" is refused with 1090.
    numeric.replace(numeric.find("chanel_per_chanel=\"no\""), 22, "chanel_per_chanel=\"1\"");
    Options o;
    EXPECT_EQ(1090, load_image(numeric, o));

    // Absent element: 1116, nothing changed.
    Options untouched;
    untouched.exactness_threshold = 9;
    // An absent element has its own code, 1116, apart from the 1090 for an absent attribute, and
    // it is detected before any member is stored.
    EXPECT_EQ(1116, load_image("<root/>", untouched));
    EXPECT_EQ(9, untouched.exactness_threshold);
}

TEST(ImagesDiffOptionsXml, EmptyNameFollowsTheCallersAttributes)
{
    // With an empty name no child element is made and the attributes go onto the root itself,
    // after default_view. The expected text also pins the defaults; intermediate_colour is missing
    // from it because it is unset by default.
    const std::string document = image_document(Options(), 0, ZubDescStr());
    EXPECT_EQ(0u,
              document.find(
                  "<root default_view=\"3\" exactness_threshold=\"0\" difference_threshold=\"20\" "
                  "chanel_per_chanel=\"no\" exact_colour=\"#FFFFFF\" diff_colour=\"#000000\" "
                  "blanking_colour=\"#FFFFFF\" compute_psnr=\"no\" simple_diff_counters=\"yes\""))
        << document;
    Options read;
    // Differs from the default 0, so the comparison below passes only if the load really overwrote
    // it.
    read.exactness_threshold = 7;
    ASSERT_EQ(0, load_image(document, read, ZubDescStr()));
    EXPECT_TRUE(read == Options());
}

TEST(ImagesDiffOptionsXml, RoundTrips)
{
    // A fixed seed makes the generator deliver the same numbers on each run, so a failing round
    // can be repeated.
    std::mt19937 random(211);
    const auto colour = [&]
    {
        const std::uint32_t v = random();
        // Picks unset, opaque or an arbitrary alpha with about equal chance, so that the omitted,
        // six-digit and eight-digit forms all occur.
        const std::uint8_t alphas[] = {0, 255, static_cast<std::uint8_t>(v >> 24)};
        const std::uint8_t alpha = alphas[random() % 3];
        // Tested after the pick because the arbitrary alpha can be 0 as well. An unset colour is
        // not written, so its other bytes could not come back; using the all-zero value avoids a
        // false mismatch.
        return alpha == 0
                   ? unset
                   : ZubColour{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), alpha};
    };
    for (int round = 0; round < 50; ++round)
    {
        Options options;
        // The cast uses the full 32-bit range, so about half of the thresholds are negative.
        options.exactness_threshold = static_cast<std::int32_t>(random());
        options.difference_threshold = static_cast<std::int32_t>(random());
        options.chanel_per_chanel = random() & 1;
        options.exact_colour = colour();
        options.diff_colour = colour();
        options.intermediate_colour = colour();
        options.blanking_colour = colour();
        options.compute_psnr = random() & 1;
        options.simple_diff_counters = random() & 1;
        // Both modes must produce a document that reads back to the same options.
        for (int mode : {0, 1})
        {
            const std::string document = image_document(options, mode);
            Options read;
            ASSERT_EQ(0, load_image(document, read)) << document;
            EXPECT_TRUE(read == options) << document;
        }
    }
}
