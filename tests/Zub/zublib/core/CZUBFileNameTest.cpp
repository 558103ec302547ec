// Tests of CZUBFileName: splitting and its position cache, components, roots, joining,
// relative resolution, common parts and comparison, with python3's posixpath as a peer
// where its rules agree.
#include "Zub/zublib/core/CZUBFileName.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/core/ZubDescStrPeer.h"
#include "tests/support/Utf8Text.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Paths are written in UTF-8 and tried in UTF-8 and UTF-16 LE (units differ from code
// points in neither for ASCII, but the walks differ).
const EEncoding kEncodings[] = {ZubEnc::utf8, ZubEnc::utf16_le};

// Builds the path from a UTF-8 literal converted to the wanted encoding, so one table row can
// serve both encodings.
CZUBFileName path(const char* utf8, EEncoding encoding = ZubEnc::utf8)
{
    return CZUBFileName(str_peer::in(utf8, encoding));
}

// Brings a result back to UTF-8 whatever its encoding, so that the expected column is the same for
// each encoding tried.
std::string text(const ZubDescStr& s)
{
    return utf8_text(s);
}
} // namespace

// ---- Splitting and the position cache -------------------------------------------------

TEST(CZUBFileName, NameExtensionAndFolder)
{
    // Extensions with their dot; without it they lose that first character.
    const struct
    {
        const char* path;
        const char* name;
        const char* base; // name without extension
        // Starts at the last dot of the name, even when that dot is the first character:
        // ".profile" is all extension and has an empty base. A dot in the folder does not count,
        // so "a.b/c" has no extension.
        const char* extension;
        // Starts at the first dot after the name's first character. ".profile" therefore has none,
        // ".rc.bak" gives ".bak", and "..d.e" gives ".d.e" from its second dot.
        const char* full_extension;
        const char* folder;
    } cases[] = {
        {"dir/archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz", ".tar.gz", "dir"},
        {".profile", ".profile", "", ".profile", "", ""},
        {"a.b/c", "c", "c", "", "", "a.b"},
        {"dir\\x.txt", "x.txt", "x", ".txt", ".txt", "dir"},
        {"/a", "a", "a", "", "", ""},
        {"a/", "", "", "", "", "a"},
        {"", "", "", "", "", ""},
        {"x.", "x.", "x", ".", ".", ""},
        {"..", "..", ".", ".", ".", ""},
        {"a.b.c/..d.e", "..d.e", "..d", ".e", ".d.e", "a.b.c"},
        {"p/q/.rc.bak", ".rc.bak", ".rc", ".bak", ".bak", "p/q"},
    };
    // The empty case must be passed through, since substr(1) on an empty string throws.
    auto without_dot = [](const std::string& s) { return s.empty() ? s : s.substr(1); };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : cases)
        {
            const CZUBFileName p = path(c.path, encoding);
            const std::string whole = c.path;
            SCOPED_TRACE(whole + " in " + std::to_string(encoding));
            EXPECT_EQ(text(p.GetName(true)), c.name);
            EXPECT_EQ(text(p.GetName(false)), c.base);
            EXPECT_EQ(text(p.GetExtension(true)), c.extension);
            EXPECT_EQ(text(p.GetExtension(false)), without_dot(c.extension));
            EXPECT_EQ(text(p.GetFullExtension(true)), c.full_extension);
            EXPECT_EQ(text(p.GetFullExtension(false)), without_dot(c.full_extension));
            EXPECT_EQ(text(p.GetFolder(false)), c.folder);
            // With true the folder keeps its closing separator, so it is the path less the name:
            // 18 characters less 14 leave "dir/" in the first row. For "/a" that is "/", where
            // false gives an empty text.
            EXPECT_EQ(text(p.GetFolder(true)), whole.substr(0, whole.size() - strlen(c.name)));
            // Parts keep the path's encoding.
            EXPECT_EQ(p.GetName(true).get_encoding(), encoding);
        }
    }
}

TEST(CZUBFileName, PositionCacheIsComputedOnceAndResetByChanges)
{
    CZUBFileName p = path("d.x/archive.tar.gz");
    // -2 means not yet computed, -1 computed and absent, and other values are unit indexes into
    // the path.
    EXPECT_EQ(p.GetCachedLastSeparator(), -2);
    EXPECT_EQ(p.GetCachedLastDot(), -2);
    // Asking for the extension fills both positions, because the last separator decides whether a
    // dot belongs to the name. In this path the separator is at 3 and the last dot at 4 + 11 = 15.
    p.GetExtension(false);
    EXPECT_EQ(p.GetCachedLastSeparator(), 3);
    EXPECT_EQ(p.GetCachedLastDot(), 15);

    p.Clear();
    EXPECT_TRUE(p.is_empty());
    // An empty path is known to have neither, so Clear stores -1 at once and leaves nothing to
    // compute.
    EXPECT_EQ(p.GetCachedLastSeparator(), -1);
    EXPECT_EQ(p.GetCachedLastDot(), -1);

    // Every change through the path resets both, and later answers follow the new text.
    const std::function<void(CZUBFileName&)> changes[] = {
        [](CZUBFileName& q) { q = str_peer::in("e/f"); },
        [](CZUBFileName& q) { q.Append(str_peer::in("y.z")); },
        [](CZUBFileName& q) { q += str_peer::in(".w"); },
        [](CZUBFileName& q) { q.assign_from(q, 2); },
        [](CZUBFileName& q) { q.ReplaceSeparators('\\'); },
        [](CZUBFileName& q) { q.ResolveRelative(str_peer::in("../k.l")); },
        [](CZUBFileName& q) { q.to_upper(); },
        [](CZUBFileName& q) { (void)q.ConvertToSystem(); },
    };
    // Each round starts again from the same text with a filled cache, so no change depends on the
    // one before it.
    for (const auto& change : changes)
    {
        p = path("a.b/c.d/e");
        p.GetName(true);
        // The cache must hold a real position before the change; if it were still -2, the checks
        // after it would prove nothing. The last '/' of "a.b/c.d/e" is at index 7.
        ASSERT_EQ(p.GetCachedLastSeparator(), 7);
        change(p);
        EXPECT_EQ(p.GetCachedLastSeparator(), -2) << text(p);
        EXPECT_EQ(p.GetCachedLastDot(), -2) << text(p);
    }
}

TEST(CZUBFileName, ChangesThroughTheStringBaseDoNotLeaveStalePositions)
{
    CZUBFileName p = path("a.b/c");
    EXPECT_EQ(text(p.GetExtension(false)), "");
    // Through this reference the assignment and += below are called on the base type, the way code
    // that knows nothing of paths would change the text. The positions must be dropped on this
    // route too.
    ZubDescStr& base = p;
    base = str_peer::in("x/y.zip");
    EXPECT_EQ(p.GetCachedLastDot(), -2);
    EXPECT_EQ(text(p.GetExtension(false)), "zip");
    base += str_peer::in("/q");
    // In "x/y.zip/q" the last dot now lies before the last separator and belongs to a folder, so
    // the name "q" has no extension.
    EXPECT_EQ(text(p.GetExtension(false)), "");
    EXPECT_EQ(text(p.GetName(true)), "q");
}

// ---- Components ---------------------------------------------------------------------------

TEST(CZUBFileName, ComponentCountsOnlySlashes)
{
    // The count is the number of '/' plus one, or 0 for an empty path. Empty components count:
    // "/a/" has three, two of them empty. A '\' does not part components here, though
    // GetComponents below does split at it.
    const struct
    {
        const char* path;
        std::uint64_t count;
    } cases[] = {{"", 0}, {"a", 1}, {"a/b\\c", 2}, {"/a/", 3}, {"/", 2}};
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : cases)
            EXPECT_EQ(path(c.path, encoding).GetComponentCount(), c.count) << c.path;
    }
}

TEST(CZUBFileName, GetComponentsSkipsAtTheStartAndDropsAtTheEnd)
{
    // A leading '/' makes an empty first component, so skipping one from "/a/b" leaves "a/b". When
    // skip and drop together reach the number of components the result is empty. The row with the
    // largest 64-bit skip would show a sum that wraps round to a small number.
    const struct
    {
        const char* path;
        std::uint64_t skip;
        std::uint64_t drop;
        const char* expected;
    } cases[] = {
        {"a/b/c/d", 1, 1, "b/c"},
        {"a", 1, 1, ""},
        {"a/b/c/d", 0, 0, "a/b/c/d"},
        {"a/b/c/d", 2, 0, "c/d"},
        {"a/b/c/d", 0, 3, "a"},
        {"a/b/c/d", 0, 4, ""},
        {"a/b/c/d", 3, 0, "d"},
        {"a/b/c/d", 4, 0, ""},
        {"a/b/c/d", 2, 2, ""},
        {"a/b/c", 1, 1, "b"},
        {"a/b", 1, 1, ""},
        {"/a/b", 1, 0, "a/b"},
        {"a\\b/c", 1, 1, "b"},
        {"a/b/c/d", ~std::uint64_t(0), 0, ""},
        // How a reader of "take n after skip" calls it: drop = count - skip - n.
        {"s/t/u/v/w", 1, 5 - 1 - 2, "t/u"},
    };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : cases)
        {
            EXPECT_EQ(text(path(c.path, encoding).GetComponents(c.skip, c.drop)), c.expected)
                << c.path << " skip " << c.skip << " drop " << c.drop;
        }
    }
}

TEST(CZUBFileName, ComponentAtAndNextSeparator)
{
    // The start is a unit index, and the component runs from there to the next separator. The
    // extra units are taken after it but stop at the end of the path: "ab/" with 5 extra still
    // gives "ab/". A start beyond the end gives an empty text.
    const struct
    {
        const char* path;
        std::uint64_t start;
        std::uint64_t extra;
        const char* expected;
    } cases[] = {
        {"a/b/c", 2, 0, "b"}, {"a/b/c", 2, 1, "b/"}, {"a/b/c", 4, 1, "c"},
        {"a/b/c", 9, 0, ""},  {"a\\b", 0, 1, "a\\"}, {"ab/", 0, 5, "ab/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(path(c.path).GetComponentAt(c.start, c.extra)), c.expected) << c.path;

    const CZUBFileName p = path("a/b\\c");
    std::uint64_t index = 99;
    // The index returned is one past the separator found, which is where the next search has to
    // start: the separators at 1 and 3 give 2 and 4.
    EXPECT_TRUE(p.FindNextSeparator(index, 0));
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(p.FindNextSeparator(index, 2));
    EXPECT_EQ(index, 4u);
    EXPECT_FALSE(p.FindNextSeparator(index, 4));
    // A failed search leaves the index alone, so it still marks the start of the last component.
    EXPECT_EQ(index, 4u);
    EXPECT_FALSE(path("").FindNextSeparator(index, 0));
}

TEST(CZUBFileName, SeparatorTrimming)
{
    const struct
    {
        const char* path;
        // Length of the root, whose own separator must not be cut: "C:/" stays whole with 3 but
        // becomes "C:" with 0. -1 lets the path find its root, which keeps "/" as it is. One
        // separator is removed at most, so "a//" becomes "a/".
        std::int64_t root;
        const char* expected;
    } trailing[] = {
        {"/", -1, "/"}, {"/a/", -1, "/a"}, {"a/", -1, "a"},   {"a//", -1, "a/"},
        {"a", -1, "a"}, {"", -1, ""},      {"C:/", 3, "C:/"}, {"C:/", 0, "C:"},
        {"/", 0, ""},   {"a\\", -1, "a"},  {"/a", -1, "/a"},
    };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : trailing)
        {
            EXPECT_EQ(text(path(c.path, encoding).WithoutTrailingSeparator(c.root)), c.expected)
                << c.path << " root " << c.root;
        }
    }

    const struct
    {
        const char* path;
        // Cuts up to and including the first separator. A path with no separator is one component
        // and leaves nothing, and "/a" loses just its empty first component.
        const char* without_first;
        const char* without_leading;
    } leading[] = {
        {"a/b/c", "b/c", "a/b/c"}, {"a", "", "a"},    {"/a", "a", "a"},
        {"a\\b", "b", "a\\b"},     {"\\a", "a", "a"}, {"", "", ""},
    };
    for (const auto& c : leading)
    {
        EXPECT_EQ(text(path(c.path).WithoutFirstComponent()), c.without_first) << c.path;
        EXPECT_EQ(text(path(c.path).WithoutLeadingSeparator()), c.without_leading) << c.path;
    }
}

// ---- Roots and separators -------------------------------------------------------------

TEST(CZUBFileName, RootLengths)
{
    const struct
    {
        const char* path;
        // Here '/' alone makes a root, so "\a" and "C:\x" count 0. Without the separator nothing
        // of such a root is left, hence the 0 expected from GetRootLength(false) for every row.
        std::uint64_t root_with;
        // A drive needs a letter, so "1:/" has no root. A share root covers server and share:
        // "\\srv\share" is 2 + 3 + 1 + 5 = 11 units, and 12 with the separator after it.
        // "//srv/share" has none after it, so both columns say 11.
        std::uint64_t windows_without;
        std::uint64_t windows_with;
    } cases[] = {
        {"/a", 1, 0, 1},
        {"a", 0, 0, 0},
        {"", 0, 0, 0},
        {"\\a", 0, 0, 1},
        {"C:\\x", 0, 2, 3},
        {"C:", 0, 2, 2},
        {"c:/", 0, 2, 3},
        {"1:/", 0, 0, 0},
        {"\\\\srv\\share\\x", 0, 11, 12},
        {"//srv/share", 1, 11, 11},
        {"\\\\srv", 0, 5, 5},
        {"//", 1, 0, 1},
    };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : cases)
        {
            const CZUBFileName p = path(c.path, encoding);
            SCOPED_TRACE(c.path);
            EXPECT_EQ(p.GetRootLength(false), 0u);
            EXPECT_EQ(p.GetRootLength(true), c.root_with);
            EXPECT_EQ(p.GetWindowsRootLength(false), c.windows_without);
            EXPECT_EQ(p.GetWindowsRootLength(true), c.windows_with);
        }
    }

    const struct
    {
        const char* path;
        std::uint64_t root;
    } urls[] = {
        {"ftp://h/d/f", 8}, {"ftp://h", 7},   {"/a/b", 1},          {"a/b", 0},
        {"FTP:/x", 0},      {"file:///x", 8}, {"s3://bucket/", 12},
    };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : urls)
            EXPECT_EQ(path(c.path, encoding).GetUrlRootLength(), c.root) << c.path;
    }
    // This test knows just '/', although splitting a path into folder and name also stops at '\'.
    EXPECT_FALSE(CZUBFileName::IsSeparator('\\'));
    EXPECT_TRUE(CZUBFileName::IsSeparator('/'));
}

TEST(CZUBFileName, ReplaceSeparators)
{
    // Both kinds of separator are replaced. The new one may take more units than the old: with
    // 0xE9 the four UTF-8 units of "/a/b" become six, so the text cannot simply be overwritten in
    // place.
    const struct
    {
        const char* path;
        std::uint32_t separator;
        const char* expected;
    } cases[] = {
        {"a/b\\c", '\\', "a\\b\\c"},
        {"a/b\\c/", '/', "a/b/c/"},
        {"abc", 'x', "abc"},
        {"/a/b", 0xE9,
         "\xC3\xA9"
         "a\xC3\xA9"
         "b"},
        {"", '\\', ""},
    };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : cases)
        {
            CZUBFileName p = path(c.path, encoding);
            EXPECT_TRUE(p.ReplaceSeparators(c.separator)) << c.path;
            EXPECT_EQ(text(p), c.expected) << c.path;
            EXPECT_EQ(p.get_encoding(), encoding);
        }
    }
    // A character the path's encoding cannot hold: refused, path unchanged; nothing to do
    // when no separator differs.
    CZUBFileName ascii(str_peer::raw("a/b", ZubEnc::us_ascii));
    EXPECT_FALSE(ascii.ReplaceSeparators(0x263A));
    EXPECT_EQ(text(ascii), "a/b");
    CZUBFileName plain(str_peer::raw("ab", ZubEnc::us_ascii));
    EXPECT_TRUE(plain.ReplaceSeparators(0x263A));

    CZUBFileName p = path("a/b");
    EXPECT_TRUE(p.ToSystemSeparators());
    EXPECT_EQ(text(p), "a/b");
}

// ---- Joining and resolving ------------------------------------------------------------

TEST(CZUBFileName, Append)
{
    const struct
    {
        const char* path;
        const char* component;
        // 0 stands for '/'. A separator is added when the path is non-empty, does not already end
        // in one of either kind, and the component is not empty. The component's own leading '/'
        // is not looked at, which gives "a//x".
        std::uint32_t separator;
        const char* expected;
    } cases[] = {
        {"", "x", 0, "x"},        {"a", "x", 0, "a/x"},       {"a/", "x", 0, "a/x"},
        {"a\\", "x", 0, "a\\x"},  {"a", "", 0, "a"},          {"a", "/x", 0, "a//x"},
        {"a", "x", '\\', "a\\x"}, {"a", "x.y", ':', "a:x.y"},
    };
    for (EEncoding path_encoding : kEncodings)
    {
        for (EEncoding component_encoding : kEncodings)
        {
            for (const auto& c : cases)
            {
                CZUBFileName p = path(c.path, path_encoding);
                EXPECT_TRUE(p.Append(str_peer::in(c.component, component_encoding), c.separator));
                EXPECT_EQ(text(p), c.expected) << c.path << " + " << c.component;
                // An empty path takes over the encoding of the component; a path with text keeps
                // its own and the component is converted to it.
                const EEncoding expected_encoding =
                    *c.path || !*c.component ? path_encoding : component_encoding;
                EXPECT_EQ(p.get_encoding(), expected_encoding);
                EXPECT_EQ(text(p.GetName(true)), text(path(c.expected).GetName(true)));
            }
        }
    }

    // A component the path's encoding cannot hold: false, and no separator left behind.
    CZUBFileName ascii(str_peer::raw("a", ZubEnc::us_ascii));
    EXPECT_FALSE(ascii.Append(str_peer::in("\xE2\x98\xBA")));
    EXPECT_EQ(text(ascii), "a");
    EXPECT_EQ(ascii.get_encoding(), ZubEnc::us_ascii);
    // The name is asked for after the refused call to show that the path still splits as before.
    EXPECT_EQ(text(ascii.GetName(true)), "a");

    // The conversion from UTF-16 to UTF-8 turns é from one unit into two, so the name has to be
    // found in the new text.
    CZUBFileName wide = path("d/\xC3\xA9", ZubEnc::utf16_le);
    EXPECT_EQ(wide.ConvertToSystem(), 0);
    EXPECT_EQ(wide.get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(text(wide.GetName(true)), "\xC3\xA9");
}

TEST(CZUBFileName, ResolveRelative)
{
    const struct
    {
        const char* path;
        const char* relative;
        // Length of the part that ".." may not remove, or -1 for the path's own root. With 3,
        // "C:/x" and "../y" give "C:/y", while "../.." would cut into the root and is refused.
        std::int64_t root;
        // The separator is used for the whole result and not just for the joint: "a\b" with "..\c"
        // becomes "a/c" by default, and "/a" with "x" becomes "\a\x" when '\' is asked for.
        std::uint32_t separator;
        // Lets ".." steps that find nothing to remove stay in front. From "a", "../../../x" uses
        // one step on "a" and keeps two, giving "../../x".
        bool allow_above_root;
        // False means refused, and then the path keeps its old text, as the expected column shows.
        // A relative text with a leading '/' is not refused and does not replace the path: "/a"
        // with "/x" gives "/a/x".
        bool ok;
        const char* expected;
    } cases[] = {
        {"/a/b", "../c", -1, 0, false, true, "/a/c"},
        {"/a/b", "../../..", -1, 0, false, false, "/a/b"},
        {"/a", "x/./y", -1, 0, false, true, "/a/x/y"},
        {"a", "../../../x", -1, 0, true, true, "../../x"},
        {"a", "../../../x", -1, 0, false, false, "a"},
        {"x/..", "..", -1, 0, true, true, ".."},
        {"/", "a/b", -1, 0, false, true, "/a/b"},
        {"/a", "", -1, 0, false, true, "/a"},
        {"/a", "..", -1, 0, false, true, "/"},
        {"/a/b/", "./", -1, 0, false, true, "/a/b"},
        {"a\\b", "..\\c", -1, 0, false, true, "a/c"},
        {"/a", "x", -1, '\\', false, true, "\\a\\x"},
        {"/a", "/x", -1, 0, false, true, "/a/x"},
        {"C:/x", "../y", 3, 0, false, true, "C:/y"},
        {"C:/x", "../..", 3, 0, false, false, "C:/x"},
        {"ftp://h/d", "../e", 8, 0, false, true, "ftp://h/e"},
        {"", "a/./b", -1, 0, false, true, "a/b"},
        {"a", "..", -1, 0, false, true, ""},
        {"/", "..", -1, 0, true, true, "/.."},
    };
    for (EEncoding encoding : kEncodings)
    {
        for (const auto& c : cases)
        {
            CZUBFileName p = path(c.path, encoding);
            SCOPED_TRACE(std::string(c.path) + " with " + c.relative);
            EXPECT_EQ(p.ResolveRelative(str_peer::in(c.relative), c.root, c.separator,
                                        c.allow_above_root),
                      c.ok);
            EXPECT_EQ(text(p), c.expected);
            // An empty path has no encoding worth keeping, as Append showed, so this is checked
            // for non-empty paths.
            if (*c.path)
            {
                EXPECT_EQ(p.get_encoding(), encoding);
            }
        }
    }
}

// ---- Common parts and comparison ------------------------------------------------------

TEST(CZUBFileName, CommonPartEndsAtComponentBoundaries)
{
    // The shared part is cut back to the end of a whole component: "a/bc" and "a/b" agree for
    // three units but share just "a", so the answer is 1. The separator after it is not counted,
    // and '\' is no boundary here, so "a\b" and "a\c" share nothing.
    const struct
    {
        const char* a;
        const char* b;
        // Modes 1 and 2 ignore case; 0 and 3 compare exactly.
        int mode;
        std::uint64_t in_a;
        std::uint64_t in_b;
    } cases[] = {
        {"a/b/c", "a/b/d", 0, 3, 3},
        {"a/b", "a/b/c", 0, 3, 3},
        {"a/b/c", "a/b", 0, 3, 3},
        {"a/bc", "a/b", 0, 1, 1},
        {"/a", "/b", 0, 0, 0},
        {"a", "a", 0, 1, 1},
        {"", "a", 0, 0, 0},
        {"a", "", 0, 0, 0},
        {"A/B/c", "a/b/C", 1, 5, 5},
        {"A/B/c", "a/b/C", 0, 0, 0},
        {"A/B/c", "a/b/C", 3, 0, 0},
        {"A/B/c", "a/b/d", 2, 3, 3},
        {"a\\b", "a\\c", 0, 0, 0},
        {"/a/", "/a", 0, 2, 2},
        // Units differ between encodings: "é" is two UTF-8 units and one UTF-16 unit.
        {"\xC3\xA9/x", "\xC3\xA9/y", 0, 2, 2},
    };
    for (EEncoding encoding_a : kEncodings)
    {
        for (EEncoding encoding_b : kEncodings)
        {
            for (const auto& c : cases)
            {
                const CZUBFileName a = path(c.a, encoding_a);
                std::uint64_t in_b = 99;
                const std::uint64_t in_a =
                    a.CommonPart(str_peer::in(c.b, encoding_b), c.mode, &in_b);
                // The table holds UTF-8 lengths. The row that starts with é counts one unit less
                // in UTF-16, so 2 becomes 1. The cast is needed because a signed char would hold
                // 0xC3 as a negative number and not compare equal.
                auto units = [](std::uint64_t n, const char* s, EEncoding e)
                { return e == ZubEnc::utf16_le && (unsigned char)s[0] == 0xC3 ? n - 1 : n; };
                EXPECT_EQ(in_a, units(c.in_a, c.a, encoding_a)) << c.a << " ~ " << c.b;
                EXPECT_EQ(in_b, units(c.in_b, c.b, encoding_b)) << c.a << " ~ " << c.b;
            }
        }
    }

    // US-ASCII meets UTF-8 fine; Windows-1252 code points mean other characters than UTF-8's.
    EXPECT_EQ(path("a/b").CommonPart(str_peer::raw("a/c", ZubEnc::us_ascii)), 1u);
    // The bytes of "a/c" are the same in both encodings, yet the call throws: the pair of
    // encodings decides, not the characters in the text.
    const str_peer::Thrown thrown = str_peer::thrown_by(
        [] { path("a/b").CommonPart(str_peer::raw("a/c", ZubEnc::windows_1252)); });
    EXPECT_EQ(thrown.code, 1003);
    EXPECT_EQ(thrown.message, "in CZUBFileName::CommonPart, cannot compute common part of "
                              "strings with incompatible encoding");
}

TEST(CZUBFileName, CommonFolder)
{
    auto list = [](std::initializer_list<const char*> paths)
    {
        CZUBList<CZUBFileName> out;
        for (const char* p : paths)
            out.AddTail(path(p));
        return out;
    };
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/a/b/f1", "/a/b/f2", "/a/c/f3"}), true)),
              "/a");
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/a/b/f1", "/a/b/f2"}), true)), "/a/b");
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/a/b/f1", "/a/b/f2"}), false)), "/a/b");
    // True says the paths name files, so the last component is left out even when there is one
    // path. With false the same single path is its own common folder.
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/a/b/f1"}), true)), "/a/b");
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/a/b/f1"}), false)), "/a/b/f1");
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({}), true)), "");
    // The first and third paths share "x", but the second shares nothing with them, and one such
    // path is enough to empty the result.
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"x/1", "y/2", "x/3"}), false)), "");
    // Where case is ignored, the result is spelled as in the first path.
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/A/b/f", "/a/B/g"}), true, 1)), "/A/b");
    EXPECT_EQ(text(CZUBFileName::CommonFolder(list({"/A/b/f", "/a/B/g"}), true, 0)), "");
}

TEST(CZUBFileName, CompareOrdersComponentWise)
{
    // With partial set, a path that merely continues the other counts as equal. This works by
    // units and not by components: "a/bc" against "a/b" gives 0 with 3 matched, where CommonPart
    // would stop at 1. The matched count is given in the unequal cases too.
    const struct
    {
        const char* a;
        const char* b;
        int mode;
        bool partial;
        int sign;
        std::uint64_t matched;
    } cases[] = {
        {"a/b", "a/b", 0, false, 0, 3},  {"a/b", "a/b/c", 0, false, -1, 3},
        {"a/b/c", "a/b", 0, true, 0, 3}, {"a/b/c", "a/b", 0, false, 1, 3},
        {"a/bc", "a/b", 0, false, 1, 3}, {"a/b", "a/c", 0, false, -1, 2},
        {"A/B", "a/b", 1, false, 0, 3},  {"A/B", "a/b", 0, false, -1, 0},
        {"a/bc", "a/b", 0, true, 0, 3},  {"", "a", 0, false, -1, 0},
    };
    for (const auto& c : cases)
    {
        std::uint64_t matched = 99;
        const int result = path(c.a).Compare(path(c.b), c.mode, c.partial, &matched);
        // Reduces the result to its sign, so the test does not depend on the size of the number
        // returned.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(matched, c.matched) << c.a << " vs " << c.b;
    }
}

// ---- Peer: python3 posixpath --------------------------------------------------------------
// Agreements checked, with the documented differences:
// - GetName (true) is basename; GetFolder (false) is dirname, except that the root folder
//   is "" here ("/" there; GetFolder (true) gives it).
// - GetExtension (true) and GetName (false) follow splitext, except for names whose part
//   before the last dot is only dots (".rc", ".."): splitext sees no extension there.
// - ResolveRelative from "" with going above the root allowed is normpath, except that an
//   empty result is "" here ("." there). From "/" without that permission it agrees with
//   normpath where it succeeds, and refuses exactly where normpath of the relative form
//   begins with ".." (normpath clamps at the root instead).
// - CommonPart is the length of commonpath, except that a common root alone counts 0 here
//   (the shared part ends before its "/"), where commonpath gives "/".
// - "\" is not a separator for posixpath: the generated paths have none.
// - GetFullExtension and relpath have no counterpart there.
TEST(CZUBFileName, AgreesWithPosixpath)
{
    // The fixed seed makes a failing trial come up again on the next run with the same library.
    std::mt19937 random(20240611);
    // Gives an index from 0 to n - 1. n must not be 0, since n - 1 would wrap round.
    auto pick = [&](std::size_t n)
    { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> names = {"a", "bc", "x.y", "x.y.z", ".rc", "a.", "..", "."};
    // ".." stands twice to be drawn twice as often, and the empty step produces doubled slashes.
    const std::vector<std::string> steps = {"a", "b", "..", "..", ".", ""};
    // "a" and "ab" begin alike, which tests that a common part does not end inside a component.
    const std::vector<std::string> plain = {"a", "b", "ab"};
    auto join = [&](const std::vector<std::string>& pool, std::size_t n, bool nonempty_first)
    {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
        {
            std::string step = pool[pick(pool.size())];
            // An empty first step would make the path start with '/'. A normpath trial would then
            // be absolute, and with the '/' the script puts in front it would begin with two
            // slashes, which normpath keeps. The redraw ends because the pools hold non-empty
            // steps.
            while (i == 0 && nonempty_first && step.empty())
                step = pool[pick(pool.size())];
            out += (i ? "/" : "") + step;
        }
        return out;
    };

    struct Trial
    {
        char kind; // s split, n normpath, c commonpath
        std::string a;
        std::string b;
    };
    std::vector<Trial> trials;
    std::string input;
    for (int i = 0; i < 200; ++i)
    {
        const std::string lead = pick(2) ? "/" : "";
        const std::string trail = pick(4) == 0 ? "/" : "";
        trials.push_back({'s', lead + join(names, 1 + pick(4), true) + trail, ""});
        trials.push_back({'n', join(steps, 1 + pick(6), true), ""});
        // Both paths share this choice because commonpath raises an error when an absolute path
        // meets a relative one.
        const bool absolute = pick(2);
        trials.push_back({'c', (absolute ? "/" : "") + join(plain, 1 + pick(3), true),
                          (absolute ? "/" : "") + join(plain, 1 + pick(3), true)});
    }
    // Writes one line per trial with both tabs, even when b is empty, because the script unpacks
    // exactly three fields.
    for (const Trial& t : trials)
        input += std::string(1, t.kind) + "\t" + t.a + "\t" + t.b + "\n";

    // Prints one line per input line in the same order, so answer i belongs to trial i. The second
    // normpath puts '/' in front to match resolving from the root.
    const std::string script = R"(
import posixpath, sys
for line in open(sys.argv[1], encoding='utf-8'):
    kind, a, b = line.rstrip('\n').split('\t')
    if kind == 's':
        base = posixpath.basename(a)
        print('\t'.join([base, posixpath.dirname(a), posixpath.splitext(a)[1],
                         posixpath.splitext(base)[0]]))
    elif kind == 'n':
        print('\t'.join([posixpath.normpath(a), posixpath.normpath('/' + a)]))
    else:
        print(posixpath.commonpath([a, b]))
)";
    const std::vector<std::string> answers = str_peer::run_python(script, input);
    // Must stop the test, since the loop below indexes the answers by trial number.
    ASSERT_EQ(answers.size(), trials.size()) << "python3 did not answer";

    for (std::size_t i = 0; i < trials.size(); ++i)
    {
        const Trial& t = trials[i];
        std::vector<std::string> fields;
        std::istringstream stream(answers[i]);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        // getline yields no field after a final tab, and none at all for an empty line. Padding to
        // four makes the indexes used below valid.
        while (fields.size() < 4)
            fields.push_back("");
        SCOPED_TRACE(t.a + " | " + t.b);
        if (t.kind == 's')
        {
            const CZUBFileName p = path(t.a.c_str());
            const std::string name = text(p.GetName(true));
            EXPECT_EQ(name, fields[0]);
            const std::string folder_with = text(p.GetFolder(true));
            EXPECT_EQ(folder_with == "/" ? "/" : text(p.GetFolder(false)), fields[1]);
            const std::size_t dot = name.rfind('.');
            // True when no other character stands before the last dot. For ".rc" the dot is at 0
            // and the first other character at 1; for ".." the search returns npos, which is
            // larger than any index; for "a." it is 0 against 1, so that name is compared.
            const bool only_dots_before =
                dot != std::string::npos && name.find_first_not_of('.') >= dot;
            if (!only_dots_before)
            {
                EXPECT_EQ(text(p.GetExtension(true)), fields[2]);
                EXPECT_EQ(text(p.GetName(false)), fields[3]);
            }
        }
        else if (t.kind == 'n')
        {
            CZUBFileName relative;
            ASSERT_TRUE(relative.ResolveRelative(path(t.a.c_str()), -1, 0, true));
            EXPECT_EQ(relative.is_empty() ? "." : text(relative), fields[0]);
            CZUBFileName absolute = path("/");
            const bool ok = absolute.ResolveRelative(path(t.a.c_str()));
            // No step in the pool begins with two dots except ".." itself, so this prefix test
            // cannot mistake a name for a climb. "a/../../b" normalises to "../b" and must be
            // refused.
            EXPECT_EQ(ok, !fields[0].starts_with(".."));
            if (ok)
            {
                EXPECT_EQ(text(absolute), fields[1]);
            }
        }
        else
        {
            // For relative paths with nothing in common the answer is empty and its size 0 fits as
            // it is. The generated names are ASCII, so bytes in the answer equal units in the
            // path.
            const std::uint64_t expected = fields[0] == "/" ? 0 : fields[0].size();
            EXPECT_EQ(path(t.a.c_str()).CommonPart(path(t.b.c_str()), 0), expected);
        }
    }
}
