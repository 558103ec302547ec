// Unicode categories, mirroring, width and the range tables, checked by case and against
// python3's unicodedata.
#include "Zub/zublib/text/ZubUnicode.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Checks character lookups on two levels: per-character rows, which give category, letter kind,
// case mapping and approximation, and range tables, which give category membership and case deltas
// even for characters without a row. Literal cases pin single answers, then loops check the shape
// of the range tables and compare them with the rows. The last test dumps both levels to a text
// file and lets a Python script judge it. The two levels may disagree on purpose of lookup: tab is
// Zs by its row but Cc by the ranges.
TEST(ZubUnicode, GeneralCategoryOfCharactersWithRows)
{
    // Line feed and carriage return count as Zl and tab as Zs here, so a caller can treat them as
    // separators; 0x80 and 0x9F stay Cc.
    const struct
    {
        std::uint32_t code_point;
        int category;
    } cases[] = {
        {0x41, kZubCatLu},    {0x61, kZubCatLl}, {0x100, kZubCatLu}, {0x24, kZubCatSc},
        {0x0A, kZubCatZl},    {0x0D, kZubCatZl}, {0x09, kZubCatZs},  {0x20, kZubCatZs},
        {0x30, kZubCatNd},    {0x2C, kZubCatPo}, {0x80, kZubCatCc},  {0x9F, kZubCatCc},
        {0xA0, kZubCatZs},    {0xE9, kZubCatLl}, {0x3C2, kZubCatLl}, {0x10400, kZubCatLu},
        {0x1044F, kZubCatLl},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZubUnicode::get_general_category(c.code_point), c.category)
            << std::hex << c.code_point;
}

TEST(ZubUnicode, CharacterWithoutRowGivesDefaultOrRaises1002)
{
    // The default is passed by pointer: with it a missing row returns the pointed-to value,
    // without it the same lookup throws.
    const int unknown = kZubCatUnknown;
    // Having no row does not mean being unassigned: 0x4E00, 0x1C5 and 0x0660 are found in the Lo,
    // Lt and Nd ranges by the CategoryRanges test.
    for (std::uint32_t c : {0x4E00u, 0x1C5u, 0x0660u, 0x10450u, 0x110000u, 0x81u})
    {
        EXPECT_EQ(ZubUnicode::get_general_category(c, &unknown), kZubCatUnknown) << std::hex << c;
        EXPECT_EQ(ZubUnicode::get_letter_kind(c, &unknown), kZubCatUnknown) << std::hex << c;
        // Cleared on each pass so that the message read in the handler comes from this throw and
        // not from the previous character.
        ZubError::clear_thread_description();
        try
        {
            ZubUnicode::get_general_category(c);
            ADD_FAILURE() << "no error for " << std::hex << c;
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(e.code(), 1002);
            EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                      "Character not recognized in ZubUnicode");
        }
        EXPECT_THROW(ZubUnicode::get_letter_kind(c), ZubError);
    }
}

TEST(ZubUnicode, LetterKinds)
{
    // As the cases show, 2 goes to vowels with y among them, 1 to consonants, 3 to the comma, 4 to
    // white space and 0 to digits and the dollar sign. Accents do not change the kind: 0xC9 is 2
    // like a plain E, 0xC7 is 1 like a plain C.
    const struct
    {
        std::uint32_t code_point;
        int kind;
    } cases[] = {
        {0x09, 4}, {0x0A, 4}, {0x0D, 4}, {0x20, 4},  {0xA0, 4},   {0x41, 2},
        {0x79, 2}, {0x42, 1}, {0x7A, 1}, {0x2C, 3},  {0x30, 0},   {0x24, 0},
        {0xC9, 2}, {0xC7, 1}, {0xFF, 2}, {0x3A3, 1}, {0x1E00, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZubUnicode::get_letter_kind(c.code_point), c.kind) << std::hex << c.code_point;
}

TEST(ZubUnicode, NumericMirroredAndWide)
{
    EXPECT_TRUE(ZubUnicode::is_numeric(0x35));
    // A character without a row answers false instead of raising 1002, although 0x0660 lies inside
    // the Nd ranges.
    EXPECT_FALSE(ZubUnicode::is_numeric(0x0660)); // Arabic-Indic digit: no row
    EXPECT_FALSE(ZubUnicode::is_numeric(0x41));

    // Pairs are listed in both directions because each direction is a lookup of its own; a
    // character without a partner comes back unchanged.
    const struct
    {
        std::uint32_t in, out;
    } mirrored[] = {
        {0x29, 0x28},     {0x28, 0x29},       {0x2209, 0x220C}, {0x220C, 0x2209}, {0x41, 0x41},
        {0xAB, 0xBB},     {0xBB, 0xAB},       {0xFF62, 0xFF63}, {0xFF63, 0xFF62}, {0x2215, 0x29F5},
        {0x29F5, 0x2215}, {0x1D6DB, 0x1D6DB}, {0x0, 0x0},
    };
    for (const auto& m : mirrored)
        EXPECT_EQ(ZubUnicode::get_mirrored(m.in), m.out) << std::hex << m.in;

    // The samples sit on the edges of the wide blocks, for example 0x2DFF and 0x2E00 at the start
    // of one and 0xA4FF and 0xA500 at its end. 0x20000 is not wide even though it is in the Lo
    // ranges.
    const struct
    {
        std::uint32_t code_point;
        bool wide;
    } widths[] = {
        {0x2DFF, false}, {0x2E00, true},   {0xA4FF, true},  {0xA500, false}, {0xAC00, true},
        {0xD7AF, true},  {0xD7B0, false},  {0xF900, true},  {0xFAFF, true},  {0xFE30, true},
        {0xFE4F, true},  {0xFE50, false},  {0xFF5F, false}, {0xFF60, true},  {0xFFDF, true},
        {0xFFE0, false}, {0x20000, false},
    };
    for (const auto& w : widths)
        EXPECT_EQ(ZubUnicode::is_wide(w.code_point), w.wide) << std::hex << w.code_point;
}

TEST(ZubUnicode, CategoryRanges)
{
    // Membership is read from the ranges, so a category number outside 0 to 29 answers false
    // rather than failing. Cn has no table, which makes even the unassigned 0x0378 answer false.
    const struct
    {
        int category;
        std::uint32_t code_point;
        bool inside;
    } cases[] = {
        {kZubCatMe, 0xA670, true},
        {kZubCatMe, 0xA672, true},
        {kZubCatMe, 0xA673, false},
        {kZubCatNd, 0x07C0, true},
        {kZubCatNd, 0x0660, true},
        {kZubCatNd, 0x2F, false},
        {kZubCatNd, 0x30, true},
        {kZubCatNd, 0x39, true},
        {kZubCatNd, 0x3A, false},
        {kZubCatLt, 0x1C5, true},
        {kZubCatLu, 0x1C5, false},
        {kZubCatCc, 0x09, true},
        {kZubCatZs, 0x09, false},
        {kZubCatCs, 0xD800, true},
        {kZubCatCs, 0xDFFF, true},
        {kZubCatCo, 0xE000, true},
        {kZubCatCo, 0x10FFFD, true},
        {kZubCatLo, 0x4E00, true},
        {kZubCatLo, 0x20000, true},
        {kZubCatCn, 0x0378, false},
        {-1, 0x41, false},
        {30, 0x41, false},
        // Characters after Unicode 5.1 are left out of every table.
        {kZubCatSo, 0x1F600, false},
        {kZubCatSc, 0x20BA, false},
        {kZubCatLo, 0x0870, false},
        {kZubCatLu, 0xA7AB, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZubUnicode::is_in_category(c.category, c.code_point), c.inside)
            << "category " << c.category << " 0x" << std::hex << c.code_point;

    // Starts at a nonzero value so that the zero below proves the call writes the count when it
    // returns null.
    std::uint32_t count = 99;
    EXPECT_EQ(ZubUnicode::get_category_ranges(kZubCatCn, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ZubUnicode::get_category_ranges(30, &count), nullptr);

    // Every table is a strictly increasing run of [start, end) pairs.
    for (int category = 0; category < 30; ++category)
    {
        const std::uint32_t* bounds = ZubUnicode::get_category_ranges(category, &count);
        if (category == kZubCatCn)
            continue;
        // Fatal, unlike the checks in the loop below, because bounds is dereferenced next.
        ASSERT_NE(bounds, nullptr) << category;
        ASSERT_GT(count, 0u) << category;
        // The pairs are read as one flat list of 2 * count numbers. Strict order between
        // neighbours proves both that no range is empty and that two ranges never touch: [1, 3)
        // followed by [3, 5) would fail at i = 2.
        for (std::uint32_t i = 1; i < 2 * count; ++i)
            EXPECT_LT(bounds[i - 1], bounds[i]) << unicode_category_names[category] << " " << i;
    }
}

TEST(ZubUnicode, CaseRanges)
{
    std::uint32_t count = 0;
    const ZubUnicode::CaseRange* lu_ll = ZubUnicode::get_case_ranges(kZubCatLu, kZubCatLl, &count);
    ASSERT_NE(lu_ll, nullptr);
    ASSERT_GT(count, 1u);
    // The row spans [0x41, 0xDF), so 0xC9 becomes 0xE9. It also covers characters that are not
    // capitals, such as 0x5B, so a delta may be applied only to a character already known to be in
    // the source category.
    EXPECT_EQ(lu_ll[0].first, 0x41);
    EXPECT_EQ(lu_ll[0].end, 0xDF);
    EXPECT_EQ(lu_ll[0].delta, 32);

    const ZubUnicode::CaseRange* ll_lu = ZubUnicode::get_case_ranges(kZubCatLl, kZubCatLu, &count);
    ASSERT_NE(ll_lu, nullptr);
    EXPECT_EQ(ll_lu[0].first, 0x61);
    EXPECT_EQ(ll_lu[0].end, 0x7B);
    EXPECT_EQ(ll_lu[0].delta, -32);

    // Runs one step past each end of 0 to 2. Of the 25 pairs, the six with different source and
    // target inside that span have a table.
    for (int source = -1; source <= 3; ++source)
        for (int target = -1; target <= 3; ++target)
        {
            const bool has_table =
                source != target && source >= 0 && source <= 2 && target >= 0 && target <= 2;
            // Reset for each pair, so a call that left the count alone would be caught where no
            // table exists.
            count = 99;
            const ZubUnicode::CaseRange* rows = ZubUnicode::get_case_ranges(source, target, &count);
            EXPECT_EQ(rows != nullptr, has_table) << source << "->" << target;
            EXPECT_EQ(count != 0, has_table) << source << "->" << target;
            for (std::uint32_t i = 0; rows != nullptr && i < count; ++i)
            {
                EXPECT_LT(rows[i].first, rows[i].end);
                EXPECT_NE(rows[i].delta, 0);
                if (i > 0)
                {
                    // Equality is allowed here, unlike in the category ranges: adjoining rows can
                    // carry different deltas and so cannot be merged.
                    EXPECT_LE(rows[i - 1].end, rows[i].first);
                }
            }
        }

    // The title-case table of Lt is the same character (none); Lt -> Ll holds U+01C5.
    const ZubUnicode::CaseRange* lt_ll = ZubUnicode::get_case_ranges(kZubCatLt, kZubCatLl, &count);
    ASSERT_NE(lt_ll, nullptr);
    EXPECT_EQ(lt_ll[0].first, 0x1C5);
    // A delta of 1 takes 0x1C5 to 0x1C6.
    EXPECT_EQ(lt_ll[0].delta, 1);
}

// Every row's case mappings agree with the Lu/Ll case-range tables.
TEST(ZubUnicode, RowsAgreeWithCaseRanges)
{
    auto mapped_by_ranges = [](int source, int target, std::uint32_t c)
    {
        // Stays zero if there is no table, which keeps the loop from touching a null pointer.
        std::uint32_t count = 0;
        const ZubUnicode::CaseRange* rows = ZubUnicode::get_case_ranges(source, target, &count);
        for (std::uint32_t i = 0; i < count; ++i)
            if (std::int32_t(c) >= rows[i].first && std::int32_t(c) < rows[i].end)
                return c + std::uint32_t(rows[i].delta);
        // No matching row means no mapping, the same answer the row lookups give by returning
        // their argument.
        return c;
    };
    const auto* u = zub_unicode_properties();
    for (std::uint32_t i = 0; i < u->row_count(); ++i)
    {
        const std::uint32_t c = u->rows()[i].code_point;
        const int category = int(u->rows()[i].category());
        // Rows of other categories are skipped, since the ranges would shift a character such as
        // 0x5B that merely lies between letters.
        if (category == kZubCatLu)
        {
            EXPECT_EQ(u->to_lower(c), mapped_by_ranges(kZubCatLu, kZubCatLl, c)) << std::hex << c;
        }
        else if (category == kZubCatLl)
        {
            EXPECT_EQ(u->to_upper(c), mapped_by_ranges(kZubCatLl, kZubCatLu, c)) << std::hex << c;
        }
    }
}

TEST(ZubUnicode, CategoryNames)
{
    EXPECT_STREQ(unicode_category_names[kZubCatLu], "Lu");
    EXPECT_STREQ(unicode_category_names[kZubCatCn], "Cn");
    EXPECT_STREQ(unicode_category_names[kZubCatSo], "So");
    // The array is also indexed by the unknown value, whose name is the one checked here that is
    // longer than two letters.
    EXPECT_STREQ(unicode_category_names[kZubCatUnknown], "unknown");
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(std::string(unicode_category_names[i]).size(), 2u) << i;
}

TEST(ZubUnicode, PlainFunctionsUseTheUnicodeProperties)
{
    EXPECT_EQ(ZubUnicode::to_lower(0x3A3), 0x3C3u);
    EXPECT_EQ(ZubUnicode::to_upper(0xFF), 0x178u);
    EXPECT_EQ(ZubUnicode::approximate(0x178), 0x59u);
    // Approximation and lowering combine: 0x178 goes to the plain capital 0x59 and ends as 0x79.
    EXPECT_EQ(ZubUnicode::to_lower_approximated(0x178), 0x79u);
    // Case mapping passes a character without a row through unchanged, where the category lookup
    // would throw.
    EXPECT_EQ(ZubUnicode::to_upper(0x4E00), 0x4E00u);
}

// The generated tables against python3's unicodedata: categories of every kept character,
// every row's category, letter kind, case mappings and approximation, both instances'
// rows, the case-range tables and the mirroring pairs.
TEST(ZubUnicode, TablesAgreeWithPythonUnicodedata)
{
    if (std::system("python3 -c 'import unicodedata' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with unicodedata is not available";

    // A writable array, because mkstemp replaces the X characters in place.
    char dump_path[] = "/tmp/vindle-unicode-XXXXXX";
    const int fd = mkstemp(dump_path);
    ASSERT_GE(fd, 0);
    // Only the created name is needed; the stream below opens the file again by path.
    close(fd);
    {
        // The enclosing block closes this stream, so the dump is flushed before Python reads it.
        std::ofstream out(dump_path);
        for (int category = 0; category < 30; ++category)
        {
            std::uint32_t count = 0;
            const std::uint32_t* bounds = ZubUnicode::get_category_ranges(category, &count);
            // Cn leaves the count at zero and so writes no line.
            for (std::uint32_t i = 0; i < count; ++i)
                out << "C " << category << ' ' << bounds[2 * i] << ' ' << bounds[2 * i + 1] << '\n';
        }
        auto dump_rows = [&out](const char* tag, const ZubTabulatedCharacterProperties* p)
        {
            for (std::uint32_t i = 0; i < p->row_count(); ++i)
            {
                const SCharDesc& row = p->rows()[i];
                const std::uint32_t c = row.code_point;
                out << tag << ' ' << c << ' ' << row.category() << ' ' << row.letter_kind() << ' '
                    << p->to_lower(c) << ' ' << p->to_upper(c) << ' ' << p->approximate(c) << '\n';
            }
        };
        // Categories and kinds come from the raw rows (row 129 included, which lookups
        // never find); mappings through the instance.
        dump_rows("R", zub_unicode_properties());
        dump_rows("W", zub_windows_1252_properties());
        for (int source = 0; source < 3; ++source)
            for (int target = 0; target < 3; ++target)
            {
                std::uint32_t count = 0;
                const ZubUnicode::CaseRange* rows =
                    ZubUnicode::get_case_ranges(source, target, &count);
                for (std::uint32_t i = 0; i < count; ++i)
                    out << "K " << source << ' ' << target << ' ' << rows[i].first << ' '
                        << rows[i].end << ' ' << rows[i].delta << '\n';
            }
        for (std::uint32_t c = 0; c < 0x10000; ++c)
        {
            const std::uint32_t partner = ZubUnicode::get_mirrored(c);
            if (partner != c)
            {
                // Mirroring must undo itself. The pair 0x28 and 0x29 is therefore dumped twice, as
                // "M 40 41" and "M 41 40".
                EXPECT_EQ(ZubUnicode::get_mirrored(partner), c) << std::hex << c;
                out << "M " << c << ' ' << partner << '\n';
            }
        }
    }

    const std::string command = "python3 '" +
                                vindle_test::data_path("unicode/check_unicode_properties.py") +
                                "' '" + dump_path + "' 2>&1";
    // Starts as a failure value, so a status that was never set cannot pass for success.
    int status = -1;
    const std::string report = vindle_test::run_command(command, &status);
    std::remove(dump_path);
    EXPECT_EQ(status, 0) << report;
    // The script has to stay silent on success, and since its error stream is merged in, a Python
    // traceback shows up here too.
    EXPECT_EQ(report, "");
}
