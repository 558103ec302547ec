// The frame of saved comparisons and exports, streamed to a file and checked by xmllint.
#include "pallwick/vindle/src/document/ZPVindleComparisonHeader.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <gtest/gtest.h>
#include <regex>

using namespace vindle_test;
using doc_test::local_url;
using doc_test::TestDocument;

namespace
{
// A serializer streaming into a memory stream.
struct Streamed
{
    // The order of these members matters: position is built from the address of stream, and xml,
    // declared last, is destroyed first, while the stream it writes to still exists.
    ZubByteStream stream;
    ZubByteStreamIter position{&stream};
    XmlSerializer xml;
    Streamed() { EXPECT_EQ(0, xml.StreamOutputTo(position, true)); }
    std::string bytes()
    {
        // Output starts at offset zero, so the write position is also the number of bytes produced
        // so far.
        const std::uint64_t length = position.get_position();
        std::string out(length, '\0');
        // With nothing written the read is skipped and an empty string is returned.
        if (length)
        {
            EXPECT_TRUE(stream.read(0, out.data(), length));
        }
        return out;
    }
};

// Writes the frame of `format` for the document with a content writer that adds `items`
// elements "item" and records how much had gone out when it ran.
std::string frame(const TestDocument& document, std::int32_t format, int items = 0,
                  std::uint64_t* streamed_before_close = nullptr)
{
    Streamed s;
    const int code = fnWriteComparisonHeader(
        document, format, s.xml, fnComparisonRootName(format), nullptr,
        [&](std::int32_t seen_format, XmlSerializer& xml, XmlSerializer::Element root)
        {
            // The frame must hand its own format on to the content writer unchanged.
            EXPECT_EQ(format, seen_format);
            for (int i = 0; i < items; ++i)
            {
                XmlSerializer::Element item = nullptr;
                EXPECT_EQ(0, xml.AddElement(root, u8("item"), item));
                EXPECT_EQ(0, xml.SetAttribute(item, u8("n"), ZubDescStr::from_integer(i, 10)));
                // Closing the item completes it, which lets it go out while the root is still
                // open.
                xml.CloseElement(item);
            }
            // Taken after the last item but before control returns to the frame, so the end tag of
            // the root cannot be part of this count.
            if (streamed_before_close)
                *streamed_before_close = s.position.get_position();
            return 0;
        });
    EXPECT_EQ(0, code);
    return s.bytes();
}

// A two-way comparison whose result has no URL.
struct TwoWay : TestDocument
{
    TwoWay() : TestDocument(gui_type_diff2) { fill(*this); }
    static void fill(TestDocument& document)
    {
        document.source(0).url = local_url("/x/a/f.txt");
        document.source(1).url = local_url("/x/b/f.txt");
        // Only the first source gets a MIME type. The tests rely on this to see a filled attribute
        // on the left and an empty one on the right.
        document.caches[0].mime_type = u8("text/plain");
    }
};
} // namespace

TEST(ZPVindleComparisonHeader, StatusTemplateAndExportFrames)
{
    const TwoWay document;
    struct Case
    {
        std::int32_t format;
        const char* root;
        const char* options;
    };
    // Formats 1 and 2 have roots of their own but share the name of the child that holds the
    // sources; 4 and 5 share both root and child name.
    const Case cases[] = {{1, "comparison-status", "start-options"},
                          {2, "comparison-template", "start-options"},
                          {4, "comparison-export", "metadata"},
                          {5, "comparison-export", "metadata"}};
    for (const Case& c : cases)
    {
        TempFile file(frame(document, c.format));
        // The XPath string() of a missing node is empty, so this also fails when the root has
        // another name.
        EXPECT_EQ("3.0", run("xmllint --xpath 'string(/" + std::string(c.root) + "/@version)' " +
                             file.path))
            << c.format;
        EXPECT_EQ("ZPVindleDocument", run("xmllint --xpath 'string(/*/@class)' " + file.path));
        EXPECT_EQ("diff2", run("xmllint --xpath 'string(/*/" + std::string(c.options) +
                               "/@gui-type)' " + file.path));
        // Two roles only: the result has no URL.
        EXPECT_EQ("left right",
                  run("xmllint --xpath '/*/" + std::string(c.options) + "/*' " + file.path +
                      " | grep -o '^<[a-z]*' | tr -d '<' | "
                      "tr '\\n' ' ' | sed 's/ $//'"));
        EXPECT_EQ("text/plain", run("xmllint --xpath 'string(/*/" + std::string(c.options) +
                                    "/left/@mime-type)' " + file.path));
        // Counting the match proves that the attribute is present and empty; string() would give
        // the same empty text if it were missing.
        EXPECT_EQ("1", run("xmllint --xpath 'count(/*/" + std::string(c.options) +
                           "/right[@mime-type=\"\"])' " + file.path));
        const std::string date = run("xmllint --xpath 'string(/*/@date)' " + file.path);
        const bool report = c.format >= 4;
        // The report shape is the one of date +'%Y-%m-%d %H:%M:%S.%3N'.
        const std::string peer_shape =
            std::regex_replace(run("date +'%Y-%m-%d %H:%M:%S.%3N'"), std::regex("[0-9]"), "9");
        // Compares shapes, not times. In a report each digit becomes 9 and the result must match
        // the shape taken from the date command. Otherwise digits and the letters A to F become H,
        // so "7F" turns into "HH", and the whole must be 16 characters long; a lower-case
        // hexadecimal digit would fail.
        EXPECT_EQ(
            report ? peer_shape : std::string(16, 'H'),
            std::regex_replace(std::regex_replace(date, std::regex("[0-9]"), report ? "9" : "H"),
                               std::regex("[A-F]"), "H"))
            << date;
    }
}

TEST(ZPVindleComparisonHeader, ContentStreamsAsItCompletes)
{
    const TwoWay document;
    std::uint64_t before_close = 0;
    // The 2000 items make the output large, so content held back until the end would show up
    // clearly in the count.
    const std::string text = frame(document, 1, 2000, &before_close);
    // Everything but the root's end tag was out before the frame closed the root.
    EXPECT_GT(before_close, text.size() - 40);
    TempFile file(text);
    EXPECT_EQ("2000", run("xmllint --xpath 'count(/comparison-status/item)' " + file.path));
    // Items are numbered from 0, so the last of 2000 carries 1999; together with the count this
    // shows that the end of the list arrived.
    EXPECT_EQ("1999",
              run("xmllint --xpath 'string(/comparison-status/item[last()]/@n)' " + file.path));
}

TEST(ZPVindleComparisonHeader, FailuresStopTheFrame)
{
    const TwoWay document;
    XmlSerializer xml;
    // The content writer's error code must come out of the frame unchanged.
    EXPECT_EQ(1091, fnWriteComparisonHeader(document, 1, xml, u8("comparison-status"), nullptr,
                                            [](std::int32_t, XmlSerializer&, XmlSerializer::Element)
                                            { return ZubError(1091).code(); }));
    // A warning of the content is returned as it is.
    XmlSerializer again;
    EXPECT_EQ(5, fnWriteComparisonHeader(document, 2, again, u8("comparison-template"), nullptr,
                                         [](std::int32_t, XmlSerializer&, XmlSerializer::Element)
                                         { return 5; }));
    // Format 3 has no root name and gives an empty string, unlike the formats 1, 2, 4 and 5 used
    // above.
    EXPECT_EQ("", str(fnComparisonRootName(3)));
}

TEST(ZPVindleComparisonHeader, OptionsReadBackFromAStatusFrame)
{
    TwoWay document;
    document.caches[1].metadata.size = 42;
    // The flag marks the size as present; it is set together with the value so that the size can
    // be expected back after loading.
    document.caches[1].metadata.flags = IZPDCFileSystemItem::SFileMetaData::present_size;
    const std::string text = frame(document, 1);
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8(text.substr(3)))); // without the byte-order mark
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, xml.GetElement(nullptr, u8("comparison-status"), root));
    // Starts with a different GUI type on purpose, so finding diff2 after the load proves that the
    // value came from the XML.
    TestDocument read(gui_type_edit);
    // Gives the loader access to the caches of the new document; the MIME type and size checked
    // below are read from there, not from the options.
    const SSourcesCachePointersProxy caches(&read.caches);
    ASSERT_EQ(0, read.full->options.load_from_xml(xml, u8("start-options"), root, &caches));
    EXPECT_TRUE(read.full->options.same_sources(document.full->options));
    EXPECT_EQ(gui_type_diff2, read.full->options.gui_type);
    EXPECT_EQ("text/plain", str(read.caches[0].mime_type));
    EXPECT_EQ(42.0, read.caches[1].metadata.size);
}
