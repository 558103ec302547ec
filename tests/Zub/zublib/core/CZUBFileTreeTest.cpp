// CZUBFileTree: scanning a generated folder to a depth, listing its leaves against GNU
// find, the size and name filters, and the byte-wise wildcard matcher against python3's
// fnmatch.
#include "Zub/zublib/core/CZUBFileTree.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using vindle_test::bytes_of;

// This test program's own path, to run it again under strace.
std::string fs_self()
{
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return std::string(self, length > 0 ? static_cast<std::size_t>(length) : 0);
}
using vindle_test::shell_quoted;
using vindle_test::utf8;

using Names = std::set<std::string>;

void make_file(const std::string& path, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::string content(size, 'x');
    ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
}

// Every node below the root as "path/of/names" (folders marked with a final "/").
Names nodes_of(CZUBFileTree& tree)
{
    Names names;
    auto& t = tree.GetTree();
    auto root = t.Root();
    std::vector<std::pair<CZUBFileTree::Tree::Iterator, std::string>> pending{{root, ""}};
    while (!pending.empty())
    {
        auto [node, prefix] = pending.back();
        pending.pop_back();
        for (auto child = t.FirstSonIterator(node); !child.IsEnd(); ++child)
        {
            const bool folder = (child->attributes & 0x10) != 0;
            const std::string path = prefix + bytes_of(child->name);
            names.insert(path + (folder ? "/" : ""));
            pending.push_back({child, path + "/"});
        }
    }
    return names;
}

Names list_files(const CZUBFileTree& tree)
{
    CZUBList<CZUBFileName> paths;
    tree.ListFiles(paths);
    Names out;
    for (auto it = paths.Begin(); it != paths.End(); ++it)
        out.insert(bytes_of(*it));
    return out;
}

ALFindFileData record(const std::string& name, std::uint64_t size, bool folder = false)
{
    ALFindFileData r;
    r.reset();
    r.name = utf8(name);
    r.size = size;
    r.attributes = folder ? 0x10 : 0;
    return r;
}

class CZUBFileTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "zub-tree-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { vindle_test::run_command("rm -rf " + shell_quoted(m_root)); }

    // a.txt (5), b.bin (100), .hidden (1), sub/c.txt (7), sub/deep/d.txt (9),
    // sub/deep/e.bin (0), empty/.
    void make_fixture()
    {
        for (const char* folder : {"sub", "sub/deep", "empty"})
            ASSERT_EQ(::mkdir(path(folder).c_str(), 0755), 0);
        make_file(path("a.txt"), 5);
        make_file(path("b.bin"), 100);
        make_file(path(".hidden"), 1);
        make_file(path("sub/c.txt"), 7);
        make_file(path("sub/deep/d.txt"), 9);
        make_file(path("sub/deep/e.bin"), 0);
    }

    std::string path(const std::string& name) const { return m_root + "/" + name; }

    std::string m_root;
};

TEST_F(CZUBFileTreeTest, ScanDepths)
{
    make_fixture();
    {
        CZUBFileTree tree(CZUBFileName(utf8(m_root + "/")), true);
        EXPECT_EQ(bytes_of(tree.GetRootPath()), m_root);
        EXPECT_TRUE(tree.GetFlag());
        EXPECT_EQ(tree.Scan(1).code(), 0);
        EXPECT_EQ(nodes_of(tree), (Names{"a.txt", "b.bin", ".hidden", "sub/", "empty/"}));
    }
    {
        CZUBFileTree tree(CZUBFileName(utf8(m_root)));
        EXPECT_EQ(tree.Scan(2).code(), 0);
        EXPECT_EQ(nodes_of(tree),
                  (Names{"a.txt", "b.bin", ".hidden", "sub/", "empty/", "sub/c.txt", "sub/deep/"}));
    }
    CZUBFileTree tree(CZUBFileName(utf8(m_root)));
    EXPECT_EQ(tree.Scan(~0u).code(), 0);
    EXPECT_EQ(nodes_of(tree), (Names{"a.txt", "b.bin", ".hidden", "sub/", "empty/", "sub/c.txt",
                                     "sub/deep/", "sub/deep/d.txt", "sub/deep/e.bin"}));
    auto root = tree.GetTree().Root();
    EXPECT_TRUE(root->name.is_empty());
    EXPECT_EQ(root->size, ~std::uint64_t(0));
    std::uint64_t size_of_b = 0;
    for (auto child = tree.GetTree().FirstSonIterator(root); !child.IsEnd(); ++child)
        size_of_b = bytes_of(child->name) == "b.bin" ? child->size : size_of_b;
    EXPECT_EQ(size_of_b, 100u);

    // The leaves are what GNU find gives for files and empty folders.
    const std::string found = vindle_test::run("find " + shell_quoted(m_root) +
                                               " -mindepth 1 \\( -type f -o -type d -empty \\)");
    Names expected;
    std::size_t start = 0;
    while (start <= found.size())
    {
        const std::size_t end = found.find('\n', start);
        expected.insert(found.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    EXPECT_EQ(list_files(tree), expected);

    // Depth 0 lists the root item itself.
    CZUBFileTree itself(CZUBFileName(utf8(path("sub"))));
    EXPECT_EQ(itself.Scan(0).code(), 0);
    EXPECT_EQ(nodes_of(itself), (Names{"sub/"}));
    EXPECT_EQ(list_files(itself), (Names{path("sub") + "/sub"}));
}

TEST_F(CZUBFileTreeTest, EmptyAndMissingFolders)
{
    CZUBFileTree tree(CZUBFileName(utf8(m_root)));
    EXPECT_EQ(tree.Scan(~0u).code(), 0);
    EXPECT_EQ(tree.GetTree().Root().GetChildrenCount(), 0u);
    EXPECT_EQ(list_files(tree), (Names{m_root}));

    CZUBFileTree missing(CZUBFileName(utf8(path("nothing"))));
    EXPECT_EQ(missing.Scan(1).code(), 1064);
    EXPECT_EQ(missing.GetTree().Root().GetChildrenCount(), 0u);
}

TEST_F(CZUBFileTreeTest, ScanAppliesTheFilters)
{
    make_fixture();
    CZUBFileTree files(CZUBFileName(utf8(m_root)));
    files.add_filter(utf8("*.txt"), 0, false);
    EXPECT_EQ(files.Scan(~0u).code(), 0);
    EXPECT_EQ(nodes_of(files),
              (Names{"a.txt", "sub/", "empty/", "sub/c.txt", "sub/deep/", "sub/deep/d.txt"}));

    // Folder filters prune whole sub-trees; files are then unfiltered.
    CZUBFileTree folders(CZUBFileName(utf8(m_root)));
    folders.add_filter(utf8("*"), 0, true);
    folders.add_filter(utf8("deep"), 1, true);
    EXPECT_EQ(folders.Scan(~0u).code(), 0);
    EXPECT_EQ(nodes_of(folders),
              (Names{"a.txt", "b.bin", ".hidden", "sub/", "empty/", "sub/c.txt"}));

    CZUBFileTree sized(CZUBFileName(utf8(m_root)));
    sized.set_size_filter(4, 5, 9);
    EXPECT_EQ(sized.Scan(~0u).code(), 0);
    EXPECT_EQ(nodes_of(sized),
              (Names{"a.txt", "sub/", "empty/", "sub/c.txt", "sub/deep/", "sub/deep/d.txt"}));
}

TEST(CZUBFileTreeFilterTest, SizeModes)
{
    const std::uint64_t four_gib = std::uint64_t(1) << 32;
    const std::uint64_t no_size = ~std::uint64_t(0);
    const struct
    {
        int mode;
        std::uint64_t size;
        bool passes;
    } cases[] = {
        {1, 9, false},        {1, 10, true},       {1, 11, true},  {1, four_gib, true},
        {1, no_size, true},   {2, 20, true},       {2, 21, false}, {2, 0, true},
        {2, four_gib, false}, {3, 20, true},       {3, 19, false}, {3, four_gib + 20, false},
        {4, 9, false},        {4, 10, true},       {4, 20, true},  {4, 21, false},
        {4, four_gib, false}, {0, four_gib, true}, {5, 0, true},
    };
    for (const auto& c : cases)
    {
        CZUBFileTree tree(CZUBFileName(utf8("/tmp")));
        tree.set_size_filter(c.mode, 10, 20);
        EXPECT_EQ(tree.filter_entry(record("f", c.size)), c.passes)
            << "mode " << c.mode << " size " << c.size;
    }
    // Unfiltered folders skip the size filter; filtered ones do not.
    CZUBFileTree tree(CZUBFileName(utf8("/tmp")));
    tree.set_size_filter(3, 0, 7);
    EXPECT_TRUE(tree.filter_entry(record("d", 4096, true)));
    tree.add_filter(utf8("*"), 0, true);
    EXPECT_FALSE(tree.filter_entry(record("d", 4096, true)));
    EXPECT_TRUE(tree.filter_entry(record("d", 7, true)));
}

TEST(CZUBFileTreeFilterTest, NameFilters)
{
    {
        // Exclusions alone let nothing of their kind pass; the other kind is unfiltered.
        CZUBFileTree tree(CZUBFileName(utf8("/tmp")));
        tree.add_filter(utf8("*.bak"), 1, false);
        EXPECT_FALSE(tree.filter_entry(record("a.bak", 1)));
        EXPECT_FALSE(tree.filter_entry(record("a.txt", 1)));
        EXPECT_TRUE(tree.filter_entry(record("x.bak", 0, true)));
    }
    {
        // An exclusion after a matching inclusion still rejects.
        CZUBFileTree tree(CZUBFileName(utf8("/tmp")));
        tree.add_filter(utf8("*"), 0, false);
        tree.add_filter(utf8("a*"), 0, false);
        tree.add_filter(utf8("*.bak"), 1, false);
        EXPECT_TRUE(tree.filter_entry(record("a.txt", 1)));
        EXPECT_FALSE(tree.filter_entry(record("a.bak", 1)));
        EXPECT_TRUE(tree.filter_entry(record("dir", 0, true)));
    }
    {
        // Patterns are matched in UTF-8 whatever encoding they were given in.
        CZUBFileTree tree(CZUBFileName(utf8("/tmp")));
        tree.add_filter(vindle_test::in(ZubEnc::wide, "\xC3\xA9*"), 0, false);
        EXPECT_TRUE(tree.filter_entry(record("\xC3\xA9t\xC3\xA9", 1)));
        EXPECT_FALSE(tree.filter_entry(record("ete", 1)));
    }
}

bool wildcard(const std::string& pattern, const std::string& name)
{
    return CZUBFileTree::wildcard_matches(
        reinterpret_cast<const std::uint8_t*>(pattern.data()), pattern.size(),
        reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
}

// Patterns without "[" mean the same as python3's fnmatch.fnmatchcase on bytes.
TEST(CZUBFileTreeFilterTest, WildcardAgreesWithFnmatch)
{
    const struct
    {
        const char* pattern;
        const char* name;
        bool expected;
    } cases[] = {
        {"a*b", "ab", true},
        {"a*b", "axxb", true},
        {"a*b", "abab", true},
        {"a*b", "aba", false},
        {"a?", "a", false},
        {"a?", "ab", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"?", "", false},
        {"*?", "", false},
        {"**a**", "bab", true},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"*.txt", "a.txt.txt", true},
        {"A*", "a", false},
        {"?", "\xC3\xA9", false},
        {"??", "\xC3\xA9", true},
        {"*x*", "a/x/b", true},
        {"a\\*", "a\\b", true},
        {"*.", "a.", true},
    };
    std::string script = "import fnmatch\n";
    for (const auto& c : cases)
    {
        EXPECT_EQ(wildcard(c.pattern, c.name), c.expected) << c.pattern << " ~ " << c.name;
        std::string p, n;
        for (unsigned char ch : std::string(c.pattern))
            p += "\\x" + vindle_test::hex_of(std::string(1, char(ch)));
        for (unsigned char ch : std::string(c.name))
            n += "\\x" + vindle_test::hex_of(std::string(1, char(ch)));
        script += "print(1 if fnmatch.fnmatchcase(b'" + n + "', b'" + p + "') else 0)\n";
    }
    if (vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    vindle_test::TempFile file(script);
    const std::string out = vindle_test::run("python3 " + shell_quoted(file.path));
    std::string expected;
    for (const auto& c : cases)
        expected += std::string(c.expected ? "1" : "0") + "\n";
    expected.pop_back();
    EXPECT_EQ(out, expected);
}
} // namespace

// A scan makes one status call per entry, relative to the open folder, and one more only
// for a symbolic link (besides the one with which each opened folder is read). Counted by
// strace on a tree of 10,000 entries against the same run on an empty folder.
TEST_F(CZUBFileTreeTest, ScanMakesOneStatusCallPerEntryUnderStrace)
{
    if (const char* target = std::getenv("CZUBFILETREE_STRACE_TARGET"))
    {
        // Run by the parent below under strace.
        CZUBFileTree tree(CZUBFileName(utf8(target)));
        ASSERT_EQ(tree.Scan(0xFFFFFFFFu).code(), 0);
        return;
    }
    const std::string root = path("tree");
    const std::string empty = path("empty");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(empty.c_str(), 0755), 0);
    constexpr int folders = 9, files_per_folder = 1100, live_links = 40, dangling_links = 20;
    int entries = 0;
    for (int f = 0; f < folders; ++f)
    {
        const std::string sub = root + "/d" + std::to_string(f);
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        ++entries;
        for (int i = 0; i < files_per_folder; ++i, ++entries)
            make_file(sub + "/f" + std::to_string(i), 0);
    }
    for (int i = 0; i < live_links + dangling_links; ++i, ++entries)
        ASSERT_EQ(::symlink(i < live_links ? "d0/f0" : "missing",
                            (root + "/l" + std::to_string(i)).c_str()),
                  0);
    for (; entries < 10000; ++entries)
        make_file(root + "/r" + std::to_string(entries), 0);

    const std::string self = fs_self();
    auto status_calls = [&](const std::string& target) -> long
    {
        const std::string log = path("strace.txt");
        int status = -1;
        vindle_test::run_command(
            "CZUBFILETREE_STRACE_TARGET=" + shell_quoted(target) +
                " strace -f -c -e trace=stat,lstat,fstat,newfstatat,statx -o " +
                shell_quoted(log) + " " + shell_quoted(self) +
                " --gtest_filter=CZUBFileTreeTest.ScanMakesOneStatusCallPerEntryUnderStrace >/dev/null 2>&1",
            &status);
        if (status != 0)
            return -1;
        const std::string total = vindle_test::run("awk '$NF == \"total\" { print $4 }' " +
                                                   shell_quoted(log));
        return total.empty() ? 0 : std::stol(total);
    };
    const long baseline = status_calls(empty);
    if (baseline < 0)
        GTEST_SKIP() << "strace cannot trace here";
    const long calls = status_calls(root) - baseline;
    const long links = live_links + dangling_links;
    EXPECT_GE(calls, entries);
    // Each folder opened beyond the baseline's one reads its own status once.
    EXPECT_LE(calls, entries + links + folders) << "status calls for " << entries << " entries";
}
