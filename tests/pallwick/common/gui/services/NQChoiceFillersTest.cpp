// Role, encoding and line-end choices on real toolkit controls.
#include "pallwick/common/gui/services/NQChoiceFillers.h"

#include "Zub/zublib/text/ZubMbcsTool.h"
#include "pallwick/common/gui/services/NQChoiceItems.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <string>

namespace
{
const std::uint8_t left_right[4] = {1, 1, 0, 0};
const std::uint8_t left_only[4] = {1, 0, 0, 0};

struct ChoiceFillersFixture : testing::Test
{
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "choices"); }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

wxUIntPtr data_at(wxItemContainer* items, unsigned int i)
{
    return reinterpret_cast<wxUIntPtr>(items->GetClientData(i));
}

std::string items_of(wxItemContainer* items)
{
    std::string out;
    for (unsigned int i = 0; i < items->GetCount(); ++i)
        out += items->GetString(i).utf8_string() + "=" + std::to_string(data_at(items, i)) + ";";
    return out;
}

int index_of(wxItemContainer* items, wxUIntPtr code)
{
    for (unsigned int i = 0; i < items->GetCount(); ++i) {
        if (data_at(items, i) == code)
            return int(i);
    }
    return wxNOT_FOUND;
}

TEST_F(ChoiceFillersFixture, RoleChoicesStayApart)
{
    auto* first = new wxChoice(frame, wxID_ANY);
    auto* second = new wxComboBox(frame, wxID_ANY);
    fnFillRolesChoice(first, left_right);
    fnFillRolesChoice(second, left_right);
    EXPECT_EQ("left=0;right=1;", items_of(first));
    EXPECT_EQ("left=0;right=1;", items_of(second));

    // Both show "left" and the first was changed: the other switches to "right".
    first->SetSelection(0);
    second->SetSelection(0);
    fnKeepRoleChoicesApart(first, second, left_right, true);
    EXPECT_EQ(0, first->GetSelection());
    EXPECT_EQ(1, second->GetSelection());
    // Choices that differ are left alone.
    fnKeepRoleChoicesApart(first, second, left_right, false);
    EXPECT_EQ(0, first->GetSelection());
    EXPECT_EQ(1, second->GetSelection());
    // The second changed to "left": the first moves.
    second->SetSelection(0);
    fnKeepRoleChoicesApart(first, second, left_right, false);
    EXPECT_EQ(1, first->GetSelection());
    EXPECT_EQ(0, second->GetSelection());
    // A mask allowing "left" alone: the other keeps its selection (5 matches no item).
    first->SetSelection(0);
    fnKeepRoleChoicesApart(first, second, left_only, true);
    EXPECT_EQ(0, first->GetSelection());
    EXPECT_EQ(0, second->GetSelection());

    auto* all = new wxListBox(frame, wxID_ANY);
    fnFillRolesChoice(all);
    EXPECT_EQ("left=0;right=1;ancestor=2;result=3;", items_of(all));
}

TEST_F(ChoiceFillersFixture, RoleChoicesWithoutSelection)
{
    auto* first = new wxListBox(frame, wxID_ANY);
    auto* second = new wxListBox(frame, wxID_ANY);
    fnFillRolesChoice(first);
    fnFillRolesChoice(second);
    // Neither selected (both 5): the other gets the first role other than 5 the mask allows.
    fnKeepRoleChoicesApart(first, second, left_right, true);
    EXPECT_EQ(wxNOT_FOUND, first->GetSelection());
    EXPECT_EQ(0, second->GetSelection());
}

TEST_F(ChoiceFillersFixture, EncodingChoiceWithVariants)
{
    auto* choice = new wxChoice(frame, wxID_ANY);
    fnFillEncodingsChoice(choice, true, 65001, false, wxString());
    ASSERT_GT(choice->GetCount(), 50u);
    // The default item first, then natural label order with no two equal labels.
    EXPECT_EQ(0xFFFFu, data_at(choice, 0));
    EXPECT_TRUE(choice->GetString(0).StartsWith("System default ("));
    for (unsigned int i = 2; i < choice->GetCount(); ++i) {
        EXPECT_LT(fnCompareChoiceItems(choice->GetString(i - 1), data_at(choice, i - 1),
                                       choice->GetString(i), data_at(choice, i)),
                  0)
            << choice->GetString(i - 1) << " / " << choice->GetString(i);
    }
    // UTF-8 twice, a single-byte code page once with its plain code.
    const int utf8 = index_of(choice, 65001), utf8_variant = index_of(choice, 0x1000FDE9);
    ASSERT_NE(wxNOT_FOUND, utf8);
    ASSERT_NE(wxNOT_FOUND, utf8_variant);
    EXPECT_TRUE(choice->GetString(utf8_variant).EndsWith(" - without signature"));
    EXPECT_EQ(utf8_variant, choice->GetSelection());
    EXPECT_NE(wxNOT_FOUND, index_of(choice, 1252));
    EXPECT_EQ(wxNOT_FOUND, index_of(choice, 1252 | kChoiceFlagOffBit));
    int variants = 0;
    for (unsigned int i = 0; i < choice->GetCount(); ++i)
        variants += (data_at(choice, i) & kChoiceFlagOffBit) != 0;
    EXPECT_EQ(6, variants); // the Unicode encodings
}

TEST_F(ChoiceFillersFixture, EncodingChoiceOrderAndSelection)
{
    // Natural order: digit runs compared as numbers.
    auto* choice = new wxChoice(frame, wxID_ANY);
    fnFillEncodingsChoice(choice, false, 1252, true, "Automatic");
    EXPECT_EQ("Automatic", choice->GetString(0));
    EXPECT_EQ(0xFFFFu, data_at(choice, 0));
    EXPECT_EQ(1252u, data_at(choice, unsigned(choice->GetSelection())));
    EXPECT_EQ(wxNOT_FOUND, index_of(choice, 0x1000FDE9));
    // "Unicode 7 bits", "Unicode 8 bits", "Unicode 16 bits, ...", "Unicode 32 bits, ...";
    // "Latin 9" before "Latin 10".
    EXPECT_LT(index_of(choice, 65000), index_of(choice, 65001));
    EXPECT_LT(index_of(choice, 65001), index_of(choice, 65563));
    EXPECT_LT(index_of(choice, 65564), index_of(choice, 65566));
    EXPECT_LT(index_of(choice, 28605), index_of(choice, 28606));
    EXPECT_NE(wxNOT_FOUND, index_of(choice, 28605));

    // With variants but asked for the with-signature form: the plain item.
    auto* signed_choice = new wxComboBox(frame, wxID_ANY);
    fnFillEncodingsChoice(signed_choice, true, 65001, true, wxString());
    EXPECT_EQ(65001u, data_at(signed_choice, unsigned(signed_choice->GetSelection())));

    // A code page the choice does not list keeps the previous selection.
    auto* kept = new wxChoice(frame, wxID_ANY);
    kept->Append("before", reinterpret_cast<void*>(wxUIntPtr(77)));
    kept->SetSelection(0);
    fnFillEncodingsChoice(kept, true, 4242, true, wxString());
    EXPECT_EQ(0, kept->GetSelection());
    EXPECT_GT(kept->GetCount(), 1u);
}

bool refuse_variants(EEncoding, bool with_signature, void*)
{
    return with_signature;
}

bool unicode_only(EEncoding encoding, bool, void* seen)
{
    ++*static_cast<int*>(seen);
    return ZubMbcsTool::is_unicode_encoding(encoding);
}

TEST_F(ChoiceFillersFixture, EncodingChoiceFilter)
{
    auto* choice = new wxChoice(frame, wxID_ANY);
    fnFillEncodingsChoice(choice, true, 65001, false, wxString(), refuse_variants, nullptr);
    for (unsigned int i = 0; i < choice->GetCount(); ++i)
        EXPECT_EQ(0u, data_at(choice, i) & kChoiceFlagOffBit) << choice->GetString(i);
    // The variant asked for is not there: nothing selected.
    EXPECT_EQ(wxNOT_FOUND, choice->GetSelection());

    int seen = 0;
    auto* unicode = new wxListBox(frame, wxID_ANY);
    fnFillEncodingsChoice(unicode, true, 65563, false, "Default", unicode_only, &seen);
    EXPECT_GT(seen, 150);
    EXPECT_EQ(13u, unicode->GetCount()); // the default and two per Unicode encoding
    EXPECT_EQ(int(index_of(unicode, 65563 | kChoiceFlagOffBit)), unicode->GetSelection());
}

TEST_F(ChoiceFillersFixture, LineEndChoice)
{
    auto* choice = new wxChoice(frame, wxID_ANY);
    fnFillLineEndChoice(choice, false, 1);
    EXPECT_EQ("System default (LF)=0;Unix (LF)=3;Windows/MS-DOS (CR LF)=1;Mac OS (CR)=2;",
              items_of(choice));
    EXPECT_EQ(2, choice->GetSelection());

    auto* keep = new wxComboBox(frame, wxID_ANY);
    fnFillLineEndChoice(keep, true, 100);
    EXPECT_EQ("Keeping existing=100;System default (LF)=0;Unix (LF)=3;Windows/MS-DOS (CR LF)=1;"
              "Mac OS (CR)=2;",
              items_of(keep));
    EXPECT_EQ(0, keep->GetSelection());

    // An absent value keeps the previous selection.
    auto* list = new wxListBox(frame, wxID_ANY);
    list->Append("before", reinterpret_cast<void*>(wxUIntPtr(55)));
    list->SetSelection(0);
    fnFillLineEndChoice(list, false, 4);
    EXPECT_EQ(0, list->GetSelection());
    EXPECT_EQ(5u, list->GetCount());
}
} // namespace
