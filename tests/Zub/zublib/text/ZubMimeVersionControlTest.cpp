// Version-control decorations removed from file names, and MIME pattern matching.
#include "Zub/zublib/text/ZubMimeVersionControl.h"

#include "Zub/zublib/text/ZubMimeMatches.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>

using namespace vindle_test;

namespace
{
std::string text_of(const ZubDescStr& text)
{
    return bytes_of(text.converted(ZubEnc::utf8, false));
}
} // namespace

TEST(ZubMimeVersionControl, StripsDecorations)
{
    const struct
    {
        const char* path;
        const char* stripped;
    } cases[] = {
        {"a.txt.mine", "a.txt"},
        {"a.c.r1234", "a.c"},
        {"a.txt.12", "a.txt"},
        {"a.txt~1", "a.txt"},
        {"a.txt~", "a.txt"},
        {"foo.c.merge-left.r5", "foo.c"},
        {"foo.c.MERGE-RIGHT", "foo.c"},
        {"foo.c.working", "foo.c"},
        {"a.c.R7", "a.c"},
        {"a.c;v=1", "a.c;v=1"},
        {"a.c=x;1", "a.c=x"},
        {"f.c;1=2", "f.c;1=2"},
        {"report.aaa;3", "report.aaa"},
        {"report.aaa;", "report.aaa;"},
        {"a.c;3x", "a.c;3x"},
        {"a=b;c;d", "a=b"},
        {"a.txt.1.2", "a.txt"},
        {"a.c.r", "a.c.r"},
        {"a.c.rx1", "a.c.rx1"},
        {"plain", "plain"},
        // Only the last component changes.
        {"/d.1/x.r2/a.c.mine", "/d.1/x.r2/a.c"},
        {"/d.1/x", "/d.1/x"},
        {"/src/report.12", "/src/report"},
        // Letters of other scripts count as letters.
        {"b.\xC3\xA9t\xC3\xA9~3", "b.\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(text_of(ZubMime::strip_version_control_suffixes(utf8(c.path))), c.stripped);
    }
    // The path keeps its encoding.
    const CZUBFileName wide =
        ZubMime::strip_version_control_suffixes(in(ZubEnc::utf16_le, "a.c.mine"));
    EXPECT_EQ(wide.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(text_of(wide), "a.c");
}

TEST(ZubMimeMatches, PatternsAndTypes)
{
    const struct
    {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"text/*", "text/xml", true},     {"text/xml", "text/*", true},
        {"text/xml", "text/xml", true},   {"text/*", "image/png", false},
        {"text/xml", "text/html", false}, {"folder", "folder", true},
        {"folder", "folder/*", false},    {"text", "text/*", false},
        {"*", "text/xml", false},         {"Text/*", "text/xml", false},
        {"text/x*", "text/xml", false},   {"*/*", "text/xml", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
        EXPECT_EQ(ZubMime::matches(utf8(c.a), utf8(c.b)), c.match);
        EXPECT_EQ(ZubMime::matches(utf8(c.b), utf8(c.a)), c.match);
    }
}
