// Entry lists of the role, encoding and line-end choices, and the encoding labels; the
// canonical names are looked at against glibc's `iconv -l`.
#include "pallwick/common/src/services/NQChoiceLists.h"

#include "Zub/zublib/text/ZubEncodingNames.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "tests/support/TestLocale.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace
{
using Roles = std::vector<E3WayDifferentiationRole>;
// Role masks, indexed by role code: a non-zero byte makes that role available. left_right
// therefore offers roles 0 and 1 and withholds 2 and 3.
const std::uint8_t all_roles[4] = {1, 1, 1, 1};
const std::uint8_t left_right[4] = {1, 1, 0, 0};
const std::uint8_t left_only[4] = {1, 0, 0, 0};

std::string utf8_of(const ZubDescStr& text)
{
    return text.to_wx().utf8_string();
}

// Flattens a list to "label=code;" pieces, so that one string comparison checks texts, codes,
// order and number of entries together.
std::string labels(const NQChoiceEntries& entries)
{
    std::string out;
    for (const SNQChoiceEntry& entry : entries)
        out += entry.label.utf8_string() + "=" + std::to_string(entry.code) + ";";
    return out;
}

// Returns the first entry with this code, or null. The pointer goes into the caller's list, so
// pass a named list that outlives its use, not a temporary.
const SNQChoiceEntry* find_code(const NQChoiceEntries& entries, wxUIntPtr code)
{
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const SNQChoiceEntry& e) { return e.code == code; });
    return it == entries.end() ? nullptr : &*it;
}

// The cast lets values through that are no role at all, such as 9 or -2, which the tests need as
// bad input.
Roles roles(std::initializer_list<int> values)
{
    Roles out;
    for (int v : values)
        out.push_back(static_cast<E3WayDifferentiationRole>(v));
    return out;
}

TEST(NQChoiceListsTest, RoleEntriesUnderAMask)
{
    // A null mask means no restriction: all four roles are listed.
    EXPECT_EQ("left=0;right=1;ancestor=2;result=3;", labels(fnGetRoleChoiceEntries(nullptr)));
    EXPECT_EQ("left=0;right=1;", labels(fnGetRoleChoiceEntries(left_right)));
    // The 7 shows that any non-zero byte enables a role, not just 1.
    const std::uint8_t ancestor_result[4] = {0, 0, 7, 1};
    EXPECT_EQ("ancestor=2;result=3;", labels(fnGetRoleChoiceEntries(ancestor_result)));
}

TEST(NQChoiceListsTest, DistinctRolePair)
{
    struct Row
    {
        int first, second;
        const std::uint8_t* mask;
        bool ok;
        int new_first, new_second;
    };
    // A usable first role stays and the second gives way: 1,1 becomes 1,0, as 0 is the lowest free
    // role. An unusable value is replaced without taking the other's role: 7,2 becomes 0,2. With
    // left_only there is no second role for 0,0, so the call returns false and both values remain
    // 0.
    const Row rows[] = {
        {1, 1, all_roles, true, 1, 0},  {7, 2, all_roles, true, 0, 2},
        {0, 1, all_roles, true, 0, 1},  {5, 5, all_roles, true, 0, 1},
        {-1, 3, all_roles, true, 0, 3}, {0, 0, left_only, false, 0, 0},
        {2, 3, left_right, true, 0, 1}, {1, 1, left_right, true, 1, 0},
    };
    for (const Row& r : rows) {
        // The function changes its arguments in place, so it works on fresh copies and the row
        // keeps its inputs for the failure messages.
        auto first = static_cast<E3WayDifferentiationRole>(r.first);
        auto second = static_cast<E3WayDifferentiationRole>(r.second);
        EXPECT_EQ(r.ok, fnAssignDistinctRolePair(first, second, r.mask)) << r.first << "," << r.second;
        EXPECT_EQ(r.new_first, int(first)) << r.first << "," << r.second;
        EXPECT_EQ(r.new_second, int(second)) << r.first << "," << r.second;
    }
}

TEST(NQChoiceListsTest, DistinctRolesWithAnOrder)
{
    const Roles order = roles({3, 2, 1, 0});
    for (bool advance : {false, true}) {
        Roles values = roles({2, 2, 9});
        EXPECT_TRUE(fnAssignDistinctRoles(values.data(), 3, all_roles, 4, advance, order.data()));
        // The first 2 stays. The second 2 is a duplicate and takes the first free role in the
        // order, 3. The 9 is no role; 3 and 2 are taken by then, so it gets 1. The advance flag
        // makes no difference to this result.
        EXPECT_EQ(roles({2, 3, 1}), values) << advance;
        // Without an order the positions are the roles.
        values = roles({3, 3, 3, 3});
        EXPECT_TRUE(fnAssignDistinctRoles(values.data(), 4, all_roles, 4, advance));
        EXPECT_EQ(roles({3, 0, 1, 2}), values) << advance;
    }
    // An order naming roles outside the mask's length is skipped there.
    const Roles wild = roles({9, -2, 1, 0});
    Roles values = roles({1, 1});
    EXPECT_TRUE(fnAssignDistinctRoles(values.data(), 2, all_roles, 4, false, wild.data()));
    // The first 1 stays; for the second, 9 and -2 are passed over and 1 is taken, which leaves 0.
    EXPECT_EQ(roles({1, 0}), values);
}

TEST(NQChoiceListsTest, DistinctRolesFailAtTheFirstEntryWithoutARole)
{
    // Roles before the failing entry keep their new values; the failing one is -1.
    Roles values = roles({3, 3, 3, 1});
    EXPECT_FALSE(fnAssignDistinctRoles(values.data(), 4, left_right, 4, true));
    // The valid 1 at the end keeps its role although it comes after the failing entries, so 0 is
    // the one role left to hand out. The first entry gets it, and the next finds nothing.
    EXPECT_EQ(roles({0, -1, -1, 1}), values);
    // A mask shorter than the roles limits them.
    values = roles({2, 0});
    EXPECT_FALSE(fnAssignDistinctRoles(values.data(), 2, all_roles, 1, false));
    // With a mask length of 1, role 0 is the only one, and the second entry already holds it. The
    // 2 has no replacement, so it becomes -1.
    EXPECT_EQ(roles({-1, 0}), values);
    // Nothing to assign.
    EXPECT_TRUE(fnAssignDistinctRoles(nullptr, 0, all_roles, 4, false));
}

// The result is the lowest available role that differs from the given one, or E3WayUndefined if
// the mask leaves none. An undefined input excludes nothing, so it yields left.
TEST(NQChoiceListsTest, RoleApartFrom)
{
    EXPECT_EQ(E3WayRight, fnGetRoleApartFrom(E3WayLeft, left_right));
    EXPECT_EQ(E3WayLeft, fnGetRoleApartFrom(E3WayRight, all_roles));
    EXPECT_EQ(E3WayLeft, fnGetRoleApartFrom(E3WayUndefined, left_right));
    EXPECT_EQ(E3WayUndefined, fnGetRoleApartFrom(E3WayLeft, left_only));
}

// The suffix needs both conditions: the third argument false and the fourth true. An empty name
// gives an empty label even when there is a description.
TEST(NQChoiceListsTest, FormatEncodingLabel)
{
    const ZubDescStr name("UTF-8"), description("Unicode 8 bits");
    EXPECT_EQ("Unicode 8 bits (UTF-8)", utf8_of(fnFormatEncodingLabel(name, description, true, true)));
    EXPECT_EQ("Unicode 8 bits (UTF-8) - without signature",
              utf8_of(fnFormatEncodingLabel(name, description, false, true)));
    EXPECT_EQ("Unicode 8 bits (UTF-8)", utf8_of(fnFormatEncodingLabel(name, description, false, false)));
    EXPECT_TRUE(fnFormatEncodingLabel(ZubDescStr(), description, true, true).is_empty());
    EXPECT_TRUE(fnFormatEncodingLabel(ZubDescStr(), description, false, true).is_empty());
}

TEST(NQChoiceListsTest, OnlyUnicodeEncodingsHaveASignatureForm)
{
    // Codes whose label must change with the signature flag. For other named encodings both forms
    // must read the same.
    const std::set<EEncoding> unicode = {65000, 65001, 65563, 65564, 65565, 65566};
    int rows = 0;
    for (const ZubEncodingDescriptionRow& row : ZubEncodingNames::get_description_rows()) {
        // Counted before the skip below, so the total of 150 includes rows without a canonical
        // name. Adding or removing a table row means changing that number.
        ++rows;
        const std::string plain = utf8_of(fnGetEncodingTableEntryLabel(row, true));
        const std::string variant = utf8_of(fnGetEncodingTableEntryLabel(row, false));
        // The label made from a table row and the one looked up by code must agree, also for rows
        // where both are empty.
        EXPECT_EQ(plain, utf8_of(fnGetEncodingLabel(row.encoding, true))) << row.encoding;
        if (ZubMbcsTool::get_encoding_name(row.encoding).is_empty()) {
            EXPECT_EQ("", plain) << row.encoding;
            continue;
        }
        EXPECT_EQ(std::string(row.description) + " (" +
                      utf8_of(ZubMbcsTool::get_encoding_name(row.encoding)) + ")",
                  plain);
        if (unicode.count(row.encoding))
            EXPECT_EQ(plain + " - without signature", variant);
        else
            EXPECT_EQ(plain, variant);
    }
    EXPECT_EQ(150, rows);
    EXPECT_EQ("Unicode 16 bits, little endian (UTF-16LE) - without signature",
              utf8_of(fnGetEncodingLabel(65563, false)));
}

TEST(NQChoiceListsTest, SystemDefaultEncodingLabel)
{
    EXPECT_EQ("System default (" + utf8_of(ZubMbcsTool::get_encoding_name(1252)) + ")",
              utf8_of(fnGetSystemDefaultEncodingLabel()));
}

// Filter that accepts just the forms with a signature. The untyped pointer must point to an int,
// which counts the calls.
bool refuse_variants(EEncoding, bool with_signature, void* calls)
{
    ++*static_cast<int*>(calls);
    return with_signature;
}

// Filter that ignores the signature flag, so both forms of 65001 pass.
bool only_utf8(EEncoding encoding, bool, void*)
{
    return encoding == 65001;
}

TEST(NQChoiceListsTest, EncodingEntries)
{
    // The variant's code is the encoding with a flag bit added: 65001 is 0xFDE9, and with the flag
    // 0x10000000 it becomes 0x1000FDE9, or 268500457 in decimal.
    const wxUIntPtr utf8_variant = 65001 | kChoiceFlagOffBit;
    ASSERT_EQ(0x1000FDE9u, utf8_variant);

    const NQChoiceEntries plain = fnGetEncodingChoiceEntries(false, wxString());
    EXPECT_EQ(nullptr, find_code(plain, utf8_variant));
    ASSERT_NE(nullptr, find_code(plain, 65001));
    ASSERT_FALSE(plain.empty());
    // The default entry comes last, before the fill sorts.
    EXPECT_EQ(kSystemDefaultEncodingCode, plain.back().code);
    EXPECT_EQ(fnGetSystemDefaultEncodingLabel().to_wx(), plain.back().label);

    const NQChoiceEntries variants = fnGetEncodingChoiceEntries(true, "Automatic");
    // ASSERT rather than EXPECT, because the next line dereferences the pointer that find_code
    // returns.
    ASSERT_NE(nullptr, find_code(variants, utf8_variant));
    EXPECT_EQ("Unicode 8 bits (UTF-8) - without signature", find_code(variants, utf8_variant)->label);
    EXPECT_EQ("Unicode 8 bits (UTF-8)", find_code(variants, 65001)->label);
    // A single-byte code page gets two entries with the same label; the sorted fill keeps one.
    ASSERT_NE(nullptr, find_code(variants, 1252 | kChoiceFlagOffBit));
    EXPECT_EQ(find_code(variants, 1252)->label, find_code(variants, 1252 | kChoiceFlagOffBit)->label);
    EXPECT_EQ("Automatic", variants.back().label);
    EXPECT_EQ(kSystemDefaultEncodingCode, variants.back().code);

    int calls = 0;
    const NQChoiceEntries refused = fnGetEncodingChoiceEntries(true, wxString(), refuse_variants, &calls);
    // Shows that the filter was really consulted. With the variants refused, the list must shrink
    // to the size of the plain one.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(plain.size(), refused.size());
    for (const SNQChoiceEntry& entry : refused)
        EXPECT_EQ(0u, entry.code & kChoiceFlagOffBit) << entry.label;

    // The default entry stays although its code, 65535, is not one that only_utf8 accepts: the
    // filter does not remove it.
    EXPECT_EQ("Unicode 8 bits (UTF-8)=65001;Unicode 8 bits (UTF-8) - without signature=268500457;"
              "Default=65535;",
              labels(fnGetEncodingChoiceEntries(true, "Default", only_utf8, nullptr)));
}

TEST(NQChoiceListsTest, LineEndEntries)
{
    // The entries follow a fixed display order, not the order of their codes: 0, 3, 1, 2. Asking
    // to keep existing line ends puts code 100 in front.
    EXPECT_EQ("System default (LF)=0;Unix (LF)=3;Windows/MS-DOS (CR LF)=1;Mac OS (CR)=2;",
              labels(fnGetLineEndChoiceEntries(false)));
    EXPECT_EQ("Keeping existing=100;System default (LF)=0;Unix (LF)=3;Windows/MS-DOS (CR LF)=1;"
              "Mac OS (CR)=2;",
              labels(fnGetLineEndChoiceEntries(true)));
    // The second argument uses the codes of the list above: 1 gives CR LF and 2 gives CR. Code 0,
    // which stands for the default itself, comes out as CR LF here.
    EXPECT_EQ("System default (CR LF)", utf8_of(fnGetLineEndDefaultLabel(1252, 1)));
    EXPECT_EQ("System default (CR LF)", utf8_of(fnGetLineEndDefaultLabel(65001, 0)));
    EXPECT_EQ("System default (CR)", utf8_of(fnGetLineEndDefaultLabel(65563, 2)));
}

class ChoiceListsCatalogue : public vindle_test::CatalogueLocaleTest
{
protected:
    // GoogleTest calls this once, before the first test of the suite, and finds it by its exact
    // name. The German texts expected below come from the catalogue built here.
    static void SetUpTestSuite() { build_suite_catalogue("choice-lists", "de", "translations/choices-de.po"); }
};

TEST_F(ChoiceListsCatalogue, TranslatedTextsOnly)
{
    // "ancestor" and "result" stay in English while their neighbours change. Codes and canonical
    // encoding names must not change with the language.
    EXPECT_EQ("links=0;rechts=1;ancestor=2;result=3;", labels(fnGetRoleChoiceEntries(nullptr)));
    EXPECT_EQ("Unicode 8 Bit (UTF-8)", utf8_of(fnGetEncodingLabel(65001, true)));
    EXPECT_EQ("Unicode 8 Bit (UTF-8) - ohne Signatur", utf8_of(fnGetEncodingLabel(65001, false)));
    EXPECT_EQ("Systemvorgabe (" + utf8_of(ZubMbcsTool::get_encoding_name(1252)) + ")",
              utf8_of(fnGetSystemDefaultEncodingLabel()));
    EXPECT_EQ("Bestehende beibehalten=100;Systemvorgabe (LF)=0;Unix (LF)=3;Windows/MS-DOS (CR LF)=1;"
              "Mac OS (CR)=2;",
              labels(fnGetLineEndChoiceEntries(true)));
}

// Upper-case letters and digits only: "UTF-16LE" and "utf16le" are the same name here.
std::string folded(const std::string& name)
{
    std::string out;
    for (char c : name) {
        // The cast is needed because isalnum and toupper are undefined for negative values, which
        // a plain char can hold for bytes above 127.
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// A loose check: the canonical names shown in the labels are mostly names glibc knows too.
// Names glibc lacks are printed for a look, not failed; the common ones must be there.
TEST(NQChoiceListsTest, CanonicalNamesAgainstIconv)
{
    // Starts as a failure value, so the assertion below cannot pass unless the command reports
    // success.
    int status = -1;
    const std::string listing = vindle_test::run_command("iconv -l", &status);
    ASSERT_EQ(0, status);
    std::set<std::string> known;
    std::string name;
    for (char c : listing) {
        // Several separators can follow one another, as in "UTF-8//" before a line break, so empty
        // pieces are dropped instead of being stored as names.
        if (c == ',' || c == '\n' || c == ' ' || c == '/') {
            if (!name.empty())
                known.insert(folded(name));
            name.clear();
        } else {
            name += c;
        }
    }
    // Guards the split itself: if the listing had another layout, the comparisons below would say
    // nothing useful.
    ASSERT_GT(known.size(), 100u);
    std::vector<std::string> missing;
    int checked = 0;
    for (const ZubEncodingDescriptionRow& row : ZubEncodingNames::get_description_rows()) {
        const std::string canonical = utf8_of(ZubMbcsTool::get_encoding_name(row.encoding));
        if (canonical.empty())
            continue;
        // Counts named encodings only, so rows without a canonical name do not dilute the
        // proportion tested at the end.
        ++checked;
        if (!known.count(folded(canonical)))
            missing.push_back(canonical + " (" + std::to_string(row.encoding) + ")");
    }
    // The first loop checks that the listing contains the common names; the second checks that the
    // names given for these codes are found in it.
    for (const char* common : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "UTF-7"})
        EXPECT_TRUE(known.count(folded(common))) << common;
    for (EEncoding encoding : {65001u, 65563u, 65564u, 65565u, 65566u, 65000u, 20127u})
        EXPECT_TRUE(known.count(folded(utf8_of(ZubMbcsTool::get_encoding_name(encoding)))))
            << encoding;
    std::string report;
    for (const std::string& m : missing)
        report += " " + m;
    std::cout << "canonical names unknown to iconv: " << missing.size() << " of " << checked << ":"
              << report << "\n";
    // Fewer than half may be missing: of 100 checked names, 49 pass and 50 fail. Doubling avoids
    // the rounding of a division, and the cast avoids comparing signed with unsigned. If nothing
    // was checked, 0 < 0 fails too.
    EXPECT_LT(missing.size() * 2, std::size_t(checked));
}
} // namespace
