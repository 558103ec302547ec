// The languages menu of a comparison document on a real toolkit menu.
#include "pallwick/vindle/gui/document/ZPVindleWxMenu.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

namespace
{
class LanguagesDocument : public doc_test::TestDocument
{
public:
    // Two fixed languages make the expected items independent of any configuration, and the second
    // one has a non-ASCII letter to carry through to the label.
    CZUBList<ZubDescStr> get_favourite_languages() const override
    {
        CZUBList<ZubDescStr> list;
        list.AddTail(doc_test::u8("C++"));
        list.AddTail(doc_test::u8("Français"));
        return list;
    }
};
} // namespace

TEST(ZPVindleWxMenuTest, LanguagesMenuOnAToolkitMenu)
{
    wxMenu menu;
    // A stale, checked entry on the first language identifier. It has to be replaced: two
    // languages, the separator and the last command make four items, while a surviving "Old" would
    // make five.
    menu.AppendCheckItem(6000, "Old");
    menu.AppendSeparator();
    menu.Append(100, "More languages...");
    menu.Check(6000, true);
    ZPVindleWxMenu wrapped(menu);
    LanguagesDocument document;
    ASSERT_EQ(document.fill_languages_menu(&wrapped).code(), 0);
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "C++");
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), 6000);
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText(), wxString::FromUTF8("Français"));
    EXPECT_EQ(menu.FindItemByPosition(1)->GetId(), 6001);
    EXPECT_TRUE(menu.FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(menu.FindItemByPosition(3)->GetId(), 100);
    // The new first item reuses identifier 6000 but must not inherit the old item's check mark.
    EXPECT_FALSE(menu.IsChecked(6000));
    EXPECT_FALSE(menu.IsChecked(6001));
}
