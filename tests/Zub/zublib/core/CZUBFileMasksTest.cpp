// CZUBFileMasks: sorting of typed masks into the eight lists, their modes, the accept
// rule of a group, and the joining of mask texts.
#include "Zub/zublib/core/CZUBFileMasks.h"

#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using vindle_test::in;
using vindle_test::thrown_by;
using vindle_test::utf8;
using vindle_test::utf8_of;

using Group = CZUBFileMasks::EGroup;
using List = CZUBFileMasks::EList;

// Copies the texts of one list in stored order and as UTF-8. Comparing the result with a whole
// vector therefore checks the number and order of the masks too, not just their presence.
std::vector<std::string> masks_of(const CZUBFileMasks& masks, Group group, List list)
{
    std::vector<std::string> out;
    const CZUBList<ZubDescStr>& texts = masks.GetList(group, list).masks();
    for (auto it = texts.Begin(); it != texts.End(); ++it)
        out.push_back(utf8_of(*it));
    return out;
}

using Strings = std::vector<std::string>;

// Two things in a piece decide its list: a separator at the end makes it a folder mask and is cut
// off, and a separator left inside makes it a path mask. So "src/gen/" becomes the folder path
// mask "src/gen", while "build/" becomes the folder name mask "build".
TEST(CZUBFileMasksTest, AddMasksSortsPiecesByKindAndScope)
{
    CZUBFileMasks masks;
    masks.AddMasks(utf8("*.txt;build/;src/gen/"), true);
    // Line breaks part pieces just as ';' does, blanks around a piece are trimmed and empty pieces
    // are dropped, which leaves a.bak, x\y\, lib\*.o and obj\. A backslash counts as a separator
    // for the sorting but stays as typed inside the stored text.
    masks.AddMasks(utf8("  a.bak \n\r x\\y\\ ;;\r\n  ; lib\\*.o;obj\\"), false);

    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EIncludeByName),
              Strings{"*.txt"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFolders, CZUBFileMasks::EIncludeByName),
              Strings{"build"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFolders, CZUBFileMasks::EIncludeByPath),
              Strings{"src/gen"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EExcludeByName),
              Strings{"a.bak"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EExcludeByPath),
              Strings{"lib\\*.o"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFolders, CZUBFileMasks::EExcludeByPath),
              Strings{"x\\y"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFolders, CZUBFileMasks::EExcludeByName),
              Strings{"obj"});
    // The two calls give the other seven lists one mask each. No typed piece was an included file
    // with a separator inside, so this list stays empty.
    EXPECT_TRUE(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EIncludeByPath).empty());

    // Wide text is split and sorted the same way.
    CZUBFileMasks wide;
    wide.AddMasks(in(ZubEnc::wide, "\xC3\xA9t\xC3\xA9/;a/b.c"), true);
    EXPECT_EQ(masks_of(wide, CZUBFileMasks::EFolders, CZUBFileMasks::EIncludeByName),
              Strings{"\xC3\xA9t\xC3\xA9"});
    EXPECT_EQ(masks_of(wide, CZUBFileMasks::EFiles, CZUBFileMasks::EIncludeByPath),
              Strings{"a/b.c"});
}

// A piece that is not valid UTF-8 cannot be used as a mask: it is skipped, never thrown
// about, and the valid pieces around it are kept.
TEST(CZUBFileMasksTest, InvalidPiecesAreSkipped)
{
    CZUBFileMasks alone;
    // 0xC5 opens a two-byte UTF-8 sequence whose second byte is absent here. The expected code 0
    // stands for a call that threw nothing.
    EXPECT_EQ(0, thrown_by([&] { alone.AddMasks(vindle_test::raw("\xC5"), true); }).code);
    EXPECT_TRUE(alone.IsEmpty(CZUBFileMasks::EFiles));
    EXPECT_TRUE(alone.IsEmpty(CZUBFileMasks::EFolders));

    CZUBFileMasks masks;
    // Three of the five pieces are malformed: a lone lead byte, and two with a 0x80 that follows
    // no lead byte. The last one would be a file path mask if it were kept, which is why that list
    // is checked for emptiness below.
    EXPECT_EQ(0, thrown_by([&]
                           { masks.AddMasks(vindle_test::raw("*.txt;\xC5;a\x80/;b/;\x80/x"), true); })
                     .code);
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EIncludeByName),
              Strings{"*.txt"});
    EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFolders, CZUBFileMasks::EIncludeByName),
              Strings{"b"});
    EXPECT_TRUE(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EIncludeByPath).empty());
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFiles, utf8("notes.txt")));
    // Malformed text may also be the name under test: it matches no include mask, so the answer is
    // false and not an exception.
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, vindle_test::raw("\xC5")));
}

// Found by fuzzing: masks in an encoding without a decoder of its own threw 1038 or 1101.
// Such text is converted to UTF-8 first; text that does not convert is skipped.
TEST(CZUBFileMasksTest, MasksWithoutDecoderAreConvertedOrSkipped)
{
    struct Case
    {
        EEncoding encoding;
        std::string bytes;
        Strings file_names;
        Strings folder_names;
    };
    // The second UCS-4 row needs its explicit length of 24, six units of four bytes, because its
    // zero bytes would otherwise end the string at once. In the UTF-7 row "+AOk-" is the shifted
    // form of U+00E9, so the piece reads "é/" and lands among the folder names.
    const Case cases[] = {
        {20866, "\x03", {"\x03"}, {}},                          // KOI8-R, the fuzz input
        {ZubEnc::ucs4_be, "B!", {}, {}},                       // half a unit: skipped
        {20866, "*.txt;\xC4\xC1/", {"*.txt"}, {"\xD0\xB4\xD0\xB0"}}, // "да/"
        {ZubEnc::ucs4_be, std::string("\0\0\0*\0\0\0.\0\0\0c\0\0\0;\0\0\0d\0\0\0/", 24),
         {"*.c"}, {"d"}},
        {ZubEnc::utf7, "+AOk-/", {}, {"\xC3\xA9"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.encoding);
        CZUBFileMasks masks;
        // Passing false files the masks as excludes, so the exclude lists are the ones read back.
        EXPECT_EQ(0, thrown_by([&] { masks.AddMasks(vindle_test::raw(c.bytes, c.encoding), false); })
                         .code);
        EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFiles, CZUBFileMasks::EExcludeByName),
                  c.file_names);
        EXPECT_EQ(masks_of(masks, CZUBFileMasks::EFolders, CZUBFileMasks::EExcludeByName),
                  c.folder_names);
    }

    CZUBFileMasks masks;
    masks.AddMasks(vindle_test::raw("*.txt", 20866), true);
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFiles, utf8("notes.txt")));
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, utf8("notes.c")));
}

TEST(CZUBFileMasksTest, ListsTakeTheirModesAndAnchoring)
{
    // Both constructor arguments go to the file lists; the folder lists keep mode 3 and stay
    // anchored, as the loop checks for the four lists of each group.
    CZUBFileMasks masks(1, false);
    for (int list = 0; list < CZUBFileMasks::kListCount; ++list)
    {
        const ZubMaskList& file = masks.GetList(CZUBFileMasks::EFiles, List(list));
        const ZubMaskList& folder = masks.GetList(CZUBFileMasks::EFolders, List(list));
        EXPECT_EQ(file.comparison_mode(), 1);
        EXPECT_FALSE(file.is_anchored());
        EXPECT_EQ(folder.comparison_mode(), 3);
        EXPECT_TRUE(folder.is_anchored());
        EXPECT_FALSE(file.is_verbatim());
        EXPECT_FALSE(folder.is_verbatim());
    }
    // The file lists match case-insensitively and anywhere; the folder lists exactly.
    masks.AddMasks(utf8("*.txt;Build/"), true);
    // Without anchoring "*.txt" has matched once it covers "NOTES.TXT", and the ".bak" left over
    // does not count.
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFiles, utf8("NOTES.TXT.bak")));
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFolders, utf8("Build")));
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFolders, utf8("build")));

    // Mode 2 ignores case as well. Naming a group limits the change to it, so the file lists still
    // report mode 1.
    masks.SetComparisonMode(2, CZUBFileMasks::EFolders);
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFolders, utf8("build")));
    EXPECT_EQ(masks.GetList(CZUBFileMasks::EFiles, CZUBFileMasks::EIncludeByName).comparison_mode(),
              1);
    // Anchored, the mask has to cover the whole name, and ".bak" is now in the way.
    masks.SetAnchored(true, CZUBFileMasks::EFiles);
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, utf8("NOTES.TXT.bak")));
    // Without a group the call reaches both. Mode 0 is case-sensitive, so "NOTES.TXT" fails on
    // case alone, and "build" no longer matches "Build".
    masks.SetComparisonMode(0);
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, utf8("NOTES.TXT")));
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFolders, utf8("build")));
    masks.SetAnchored(false);
    EXPECT_FALSE(
        masks.GetList(CZUBFileMasks::EFolders, CZUBFileMasks::EExcludeByPath).is_anchored());
}

TEST(CZUBFileMasksTest, AcceptsAppliesExcludesThenIncludes)
{
    CZUBFileMasks masks;
    // With excludes but no includes, whatever is not excluded is accepted. Once an include is
    // added below, a file must also match an include, which is what turns "readme" away.
    masks.AddMasks(utf8("*.bak"), false);
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFiles, utf8("notes.txt")));
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, utf8("a.bak")));
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, utf8("dir/a.bak")));
    masks.AddMasks(utf8("*.txt"), true);
    EXPECT_FALSE(masks.Accepts(CZUBFileMasks::EFiles, utf8("readme")));
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFiles, utf8("dir/notes.txt")));
    // A folder group without masks accepts every folder.
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFolders));
    // "x.bak" passes because the "*.bak" mask belongs to the file group and has no say over
    // folders.
    for (const char* folder : {"", "build", "a/b/c", "x.bak"})
        EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFolders, utf8(folder))) << folder;

    // Path masks test the whole path, name masks its last component.
    CZUBFileMasks paths;
    // The run of slashes in the mask matches the single one in "src/a.c", '*' crosses separators
    // and so reaches "src/x/y/a.c", and '\' in a path equals '/' in the mask.
    paths.AddMasks(utf8("src///*.c;gen/;lib/old/"), true);
    // An exclude wins over a matching include: "src/skip/a.c" and "src/x/a_test.c" both fit the
    // include for src but are refused, the first by its path, the second by its name.
    paths.AddMasks(utf8("src/skip/*.c;*_test.c;lib/old/keep/"), false);
    const struct
    {
        Group group;
        const char* path;
        bool accepted;
    } cases[] = {
        {CZUBFileMasks::EFiles, "src/a.c", true},
        {CZUBFileMasks::EFiles, "src/x/y/a.c", true},
        {CZUBFileMasks::EFiles, "src\\x\\a.c", true},
        {CZUBFileMasks::EFiles, "lib/a.c", false},
        {CZUBFileMasks::EFiles, "src/skip/a.c", false},
        {CZUBFileMasks::EFiles, "src/x/a_test.c", false},
        {CZUBFileMasks::EFolders, "gen", true},
        {CZUBFileMasks::EFolders, "a/b/gen", true},
        {CZUBFileMasks::EFolders, "lib/old", true},
        {CZUBFileMasks::EFolders, "x/lib/old", false},
        {CZUBFileMasks::EFolders, "lib/old/keep", false},
        {CZUBFileMasks::EFolders, "lib", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths.Accepts(c.group, utf8(c.path)), c.accepted) << c.path;
}

TEST(CZUBFileMasksTest, EmptinessAndClearing)
{
    CZUBFileMasks masks;
    int first = -1;
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFiles, &first));
    // The out value is written when a mask is found; for an empty group it keeps what the caller
    // put there.
    EXPECT_EQ(first, -1);
    masks.AddMasks(utf8("a/*.c;b/"), false);
    EXPECT_FALSE(masks.IsEmpty(CZUBFileMasks::EFiles, &first));
    EXPECT_EQ(first, CZUBFileMasks::EExcludeByPath);
    EXPECT_FALSE(masks.IsEmpty(CZUBFileMasks::EFolders, &first));
    EXPECT_EQ(first, CZUBFileMasks::EExcludeByName);

    masks.Clear(CZUBFileMasks::EFolders);
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFolders));
    EXPECT_FALSE(masks.IsEmpty(CZUBFileMasks::EFiles));
    // Puts a mask back into the folder group, so that the Clear without an argument has both
    // groups to empty.
    masks.AddMasks(utf8("b/"), true);
    masks.Clear();
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFiles));
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFolders));
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFiles, utf8("a/x.c")));
    // Only blanks and breaks: nothing added.
    masks.AddMasks(utf8(" ;\n\r\t; "), true);
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFiles));
    EXPECT_TRUE(masks.IsEmpty(CZUBFileMasks::EFolders));
}

TEST(CZUBFileMasksTest, BadMaskThrowsFromAccepts)
{
    CZUBFileMasks masks;
    // The unclosed set is not checked when it is added. The error comes up when a file is matched
    // against it, and so from Accepts.
    masks.AddMasks(utf8("[ab"), true);
    EXPECT_EQ(thrown_by([&] { masks.Accepts(CZUBFileMasks::EFiles, utf8("a")); }).code, 1090);
    // The folder group does not hold the bad mask.
    EXPECT_TRUE(masks.Accepts(CZUBFileMasks::EFolders, utf8("a")));
}

TEST(CZUBFileMasksTest, JoinMasks)
{
    // The separator goes in between two non-empty texts and is left out when either is empty. It
    // is a code point, so 0xE9 comes out as two UTF-8 bytes. That expected text is split into two
    // literals because 'b' is a hex digit and would be read as part of the escape.
    const struct
    {
        const char* a;
        const char* b;
        std::uint32_t separator;
        const char* joined;
    } cases[] = {
        {"a", "", ';', "a"},
        {"", "b", ';', "b"},
        {"", "", ';', ""},
        {"a", "b", ';', "a;b"},
        {"*.c;*.h", "x/", ';', "*.c;*.h;x/"},
        {"a", "b", '\n', "a\nb"},
        {"a", "b", 0xE9,
         "a\xC3\xA9"
         "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_of(CZUBFileMasks::JoinMasks(utf8(c.a), utf8(c.b), c.separator)), c.joined)
            << c.a << " + " << c.b;

    // The result is in a's encoding.
    const ZubDescStr wide = CZUBFileMasks::JoinMasks(in(ZubEnc::wide, "a"), utf8("\xC3\xA9"), ';');
    EXPECT_EQ(wide.get_encoding(), ZubEnc::wide);
    EXPECT_EQ(utf8_of(wide), "a;\xC3\xA9");
    // b that a's encoding cannot hold is an error.
    EXPECT_EQ(
        thrown_by([] { CZUBFileMasks::JoinMasks(in(1252, "a"), utf8("\xE4\xB8\xAD"), ';'); }).code,
        1001);

    // Joins first with first and second with second, using ';'. The empty second text on the left
    // adds no separator before "obj/".
    const auto pairs =
        CZUBFileMasks::JoinMaskPairs({utf8("*.c"), utf8("")}, {utf8("*.h"), utf8("obj/")});
    EXPECT_EQ(utf8_of(pairs.first), "*.c;*.h");
    EXPECT_EQ(utf8_of(pairs.second), "obj/");
}
} // namespace
