// The history tree of typed recently-used URLs: its order (dates first, then editable paths),
// entries kept once per date and URL, filling it from lists, and copying its entries back
// into a list by type. Peer: python3's `sorted` over (date, editable path) pairs.
#include "pallwick/common/src/remote/SNQTypedUrlMruEntry.h"
#include "tests/pallwick/common/src/remote/UrlMruTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unordered_map>
#include <vector>

using namespace vindle_test;

namespace
{
using TypedUrlMru = UrlMruFixture;

// "path@day:type" of every tree entry in walking order.
std::vector<std::string> walk(const SNQTypedUrlMruTree& tree)
{
    std::vector<std::string> out;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
    {
        std::ostringstream line;
        line << str(it->url->get_editable_path()) << "@" << it->date.to_double() << ":"
             << str(it->type);
        out.push_back(line.str());
    }
    return out;
}

void insert(SNQTypedUrlMruTree& tree, const ZPUrlPtr& url, double day, const char* type)
{
    tree.insert(SNQTypedUrlMruEntry{url, ZubDate(day), u8(type)});
}
} // namespace

TEST_F(TypedUrlMru, DatesFirstThenPathsOnceEach)
{
    SNQTypedUrlMruTree tree(SNQTypedUrlMruEntry::DatesFirstComparator{
        &ZubComparator<ZubDate>::compare_item, nullptr});
    insert(tree, local_url("/b"), 2, "files");
    insert(tree, remote_url("ftp://h/a"), 2, "files");
    insert(tree, local_url("/a"), 2, "files");
    insert(tree, local_url("/z"), 1, "files");
    insert(tree, local_url("/a"), 3, "files");
    // Same date and URL, another type (and another URL object): the first one stays.
    insert(tree, local_url("/b"), 2, "folders");
    insert(tree, remote_url("ftp://h/a"), 2, "folders");
    EXPECT_EQ((std::vector<std::string>{"/z@1:files", "/a@2:files", "/b@2:files",
                                        "ftp://h/a@2:files", "/a@3:files"}),
              walk(tree));

    ZPUrlMru list;
    list.AddTail(mru_entry(local_url("/b"), 2)); // already there as "files"
    list.AddTail(mru_entry(local_url("/c"), 0.5));
    list.AddTail(mru_entry(local_url("/c"), 4));
    fnAddUrlMruToTypedTree(tree, list, u8("texts"));
    EXPECT_EQ((std::vector<std::string>{"/c@0.5:texts", "/z@1:files", "/a@2:files", "/b@2:files",
                                        "ftp://h/a@2:files", "/a@3:files", "/c@4:texts"}),
              walk(tree));
}

TEST_F(TypedUrlMru, CopyTakesTheEarliestOfTheType)
{
    SNQTypedUrlMruTree tree;
    // Folders on days 100..139 inserted from the newest, files on days 95..104.
    for (int i = 39; i >= 0; --i)
        insert(tree, local_url("/d" + std::to_string(i)), 100 + i, "folders");
    for (int i = 0; i < 10; ++i)
        insert(tree, local_url("/f" + std::to_string(i)), 95 + i, "files");
    const ZubDescStr folders = u8("folders");

    ZPUrlMru earliest(16);
    fnCopyTypedUrlMru(tree, earliest, &folders);
    EXPECT_EQ("/d0 /d1 /d2 /d3 /d4 /d5 /d6 /d7 /d8 /d9 /d10 /d11 /d12 /d13 /d14 /d15",
              mru_paths(earliest));

    ZPUrlMru list(16);
    // Equal entries already in the list are not looked for.
    list.AddTail(mru_entry(local_url("/d0"), 100));
    fnCopyTypedUrlMru(tree, list, &folders);
    ASSERT_EQ(16, list.Count());
    auto it = list.Begin();
    for (int i = -1; i < 15; ++i, ++it)
    {
        const int k = i < 0 ? 0 : i;
        EXPECT_EQ("/d" + std::to_string(k), str(it->url->get_editable_path()));
        EXPECT_EQ(100 + k, it->date.to_double());
    }

    ZPUrlMru both(8);
    fnCopyTypedUrlMru(tree, both, nullptr);
    EXPECT_EQ("/f0 /f1 /f2 /f3 /f4 /d0 /f5 /d1", mru_paths(both));

    ZPUrlMru none(8);
    fnCopyTypedUrlMru(SNQTypedUrlMruTree(), none, nullptr);
    const ZubDescStr other = u8("Folders");
    fnCopyTypedUrlMru(tree, none, &other); // the type is compared exactly
    EXPECT_EQ(0, none.Count());
}

TEST_F(TypedUrlMru, OrderAndCopyAgreeWithPython)
{
    // 10,000 entries over few dates and short paths, so that dates, paths and whole pairs
    // repeat; one in eight is remote.
    std::mt19937 random(20261230);
    const char alphabet[] = "aAbB.";
    SNQTypedUrlMruTree tree;
    std::unordered_map<const IZPDCVFSUrl*, int> index_of;
    std::string data;
    for (int i = 0; i < 10000; ++i)
    {
        std::string path = "/";
        for (int n = 1 + int(random() % 3); n > 0; --n)
            path += alphabet[random() % 5];
        const bool remote = random() % 8 == 0;
        const ZPUrlPtr url = remote ? remote_url("ftp://h" + path) : local_url(path);
        const int quarter = int(random() % 64);
        const double day = 45000 + double(quarter) / 4;
        const char* type = random() % 3 == 0 ? "files" : "folders";
        insert(tree, url, day, type);
        index_of[url.pointer()] = i;
        std::ostringstream line;
        line << quarter << "\t" << str(url->get_editable_path()) << "\t" << type << "\n";
        data += line.str();
    }
    TempFile input(data);
    TempFile program(R"(import sys
seen = {}
for i, line in enumerate(open(sys.argv[1], encoding='utf-8')):
    day, path, kind = line.rstrip('\n').split('\t')
    seen.setdefault((int(day), path), (i, kind))
order = sorted(seen)
print(' '.join(str(seen[k][0]) for k in order))
print(' '.join(str(seen[k][0]) for k in order if seen[k][1] == 'files')))");
    std::istringstream lines(run("/usr/bin/python3 " + program.path + " " + input.path));
    std::string all_line, files_line;
    std::getline(lines, all_line);
    std::getline(lines, files_line);

    std::string walked;
    for (auto it = tree.Begin(); it != tree.End(); ++it)
        walked += (walked.empty() ? "" : " ") + std::to_string(index_of.at(it->url.pointer()));
    EXPECT_EQ(all_line, walked);

    ZPUrlMru copied(500);
    const ZubDescStr files = u8("files");
    fnCopyTypedUrlMru(tree, copied, &files);
    std::string taken;
    for (auto it = copied.Begin(); it != copied.End(); ++it)
        taken += (taken.empty() ? "" : " ") + std::to_string(index_of.at(it->url.pointer()));
    std::istringstream expected_files(files_line);
    std::string expected, word;
    for (int n = 0; n < 500 && expected_files >> word; ++n)
        expected += (expected.empty() ? "" : " ") + word;
    EXPECT_EQ(500, copied.Count());
    EXPECT_EQ(expected, taken);
}
