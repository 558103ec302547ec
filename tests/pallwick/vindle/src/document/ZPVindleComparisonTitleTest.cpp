// Short names, source display names and comparison titles.
#include "pallwick/vindle/src/document/ZPVindleComparisonTitle.h"

#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vindle_test;

TEST(ZPVindleComparisonTitle, ShortPathName)
{
    // A suffix from ";" on is cut from a file name, so "dir/file.txt;3" gives "file.txt". It stays
    // when nothing would remain, as in ";x", and inside a directory name, as in "/a/b;c/". A
    // trailing slash is kept as part of the short name.
    const std::pair<const char*, const char*> cases[] = {
        {"dir/file.txt;3", "file.txt"},
        {"/a/b/f.txt", "f.txt"},
        {"/a/b/", "b/"},
        {"f", "f"},
        {"/", "/"},
        {"", ""},
        {";x", ";x"},
        {"/a/b;c/", "b;c/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, str(fnShortPathName(u8(c.first)))) << c.first;
}

TEST(ZPVindleComparisonTitle, Titles)
{
    struct Case
    {
        std::vector<std::string> paths;
        bool full;
        const char* title;
    };
    // Equal file names are written once at the end, after the directories that tell them apart:
    // "/x/a/b/f.txt" and "/x/c/d/f.txt" give "a/b # c/d - f.txt". With different names in the same
    // directory the names alone are enough. Full titles join the paths unchanged.
    const Case cases[] = {
        {{}, false, ""},
        {{"/x/a/f.txt"}, false, "f.txt"},
        {{"/x/a/f.txt"}, true, "/x/a/f.txt"},
        {{"/x/a/f.txt", "/x/b/f.txt"}, false, "a # b - f.txt"},
        {{"/x/a/f.txt", "/x/a/f.txt"}, false, "a # a - f.txt"},
        {{"/x/a/f.txt", "/x/b/f.txt"}, true, "/x/a/f.txt # /x/b/f.txt"},
        {{"/x/a/f.txt", "/x/a/g.txt"}, false, "f.txt # g.txt"},
        {{"/x/a/b/f.txt", "/x/c/d/f.txt"}, false, "a/b # c/d - f.txt"},
        {{"/x/a/f.txt", "/x/b/f.txt", "/x/c/f.txt"}, false, "a # b # c - f.txt"},
        {{"/x/f.txt", "/x/a/f.txt"}, false, "f.txt # a/f.txt"},
        {{"/p/one", "/q/two"}, false, "/p/one # /q/two"},
    };
    for (const Case& c : cases)
    {
        std::vector<ZubDescStr> texts;
        for (const std::string& p : c.paths)
            texts.push_back(u8(p));
        // The empty case passes a count of zero, and the failure message must check for it before
        // reading the first path.
        EXPECT_EQ(c.title,
                  str(fnMakeComparisonTitle(std::uint32_t(texts.size()), texts.data(), c.full)))
            << (c.paths.empty() ? "" : c.paths[0]) << " full " << c.full;
    }
}

TEST(ZPVindleComparisonTitle, SourceDisplayNames)
{
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.get_source_w(0).url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/x/a/left.txt")));
    options.get_source_w(1).url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/x/b/right.txt")));
    // This source has both a URL and a title: the title wins, and its ";1" is cut as in a file
    // name.
    options.get_source_w(1).title = u8("Theirs;1");
    options.get_source_w(2).title = u8("base/");
    EXPECT_EQ("left.txt", str(fnGetSourceDisplayName(options, 0, false)));
    // With the last argument true the URL is not used as a substitute, so a source without a title
    // gives an empty name.
    EXPECT_EQ("", str(fnGetSourceDisplayName(options, 0, true)));
    EXPECT_EQ("Theirs", str(fnGetSourceDisplayName(options, 1, false)));
    EXPECT_EQ("base/", str(fnGetSourceDisplayName(options, 2, false)));
    // Nothing was filled in for indexes 3 and 4, and both must answer with an empty name.
    EXPECT_EQ("", str(fnGetSourceDisplayName(options, 3, false)));
    EXPECT_EQ("", str(fnGetSourceDisplayName(options, 4, false)));
}
