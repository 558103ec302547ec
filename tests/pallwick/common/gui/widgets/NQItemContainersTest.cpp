// Item containers filled from line lists, on real toolkit controls.
#include "pallwick/common/gui/widgets/NQItemContainers.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <string>

namespace
{
// The frame is the parent of the controls made in the tests, so destroying it releases them too
// and no test deletes its own.
struct ItemContainerFixture : testing::Test
{
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "items"); }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

// Gives each line its position, counted from 1, as client data: "Beta", "alpha" become Beta with 1
// and alpha with 2. The tests can then tell which of two equal texts was kept. The numbers are
// never used as addresses.
CZUBList<SControlWithItemLine> lines(std::initializer_list<const char*> texts)
{
    CZUBList<SControlWithItemLine> out;
    wxUIntPtr data = 1;
    for (const char* text : texts)
        out.AddTail({text, reinterpret_cast<void*>(data++)});
    return out;
}

// Writes "text=data;" for each item in display order, so one string comparison covers order, texts
// and client data.
std::string items_of(wxItemContainer* items)
{
    std::string out;
    for (unsigned int i = 0; i < items->GetCount(); ++i)
        out += items->GetString(i).utf8_string() + "=" +
               std::to_string(reinterpret_cast<wxUIntPtr>(items->GetClientData(i))) + ";";
    return out;
}

// Compares without regard to case, so "alpha" and "ALPHA" are equal lines. The third argument is
// the caller's pointer, used here to count the calls.
int case_blind(const SControlWithItemLine& a, const SControlWithItemLine& b, void* calls)
{
    ++*static_cast<int*>(calls);
    return a.text.CmpNoCase(b.text);
}

TEST_F(ItemContainerFixture, ContainerOfTheThreeKinds)
{
    wxWindow* choice = new wxChoice(frame, wxID_ANY);
    wxWindow* combo = new wxComboBox(frame, wxID_ANY);
    wxWindow* list = new wxListBox(frame, wxID_ANY);
    // The expected pointer is cast through the concrete class, because the wxItemContainer base
    // need not lie at the same address as the wxWindow base; a plain reinterpretation of the
    // window pointer could be wrong.
    EXPECT_EQ(static_cast<wxItemContainer*>(static_cast<wxChoice*>(choice)), fnGetItemContainer(choice));
    EXPECT_EQ(static_cast<wxItemContainer*>(static_cast<wxComboBox*>(combo)), fnGetItemContainer(combo));
    EXPECT_EQ(static_cast<wxItemContainer*>(static_cast<wxListBox*>(list)), fnGetItemContainer(list));
    EXPECT_EQ(nullptr, fnGetItemContainer(new wxButton(frame, wxID_ANY, "b")));
    EXPECT_EQ(nullptr, fnGetItemContainer(nullptr));
}

// Covers plain filling in list order and sorted filling, in which the first of several equal lines
// stays.
TEST_F(ItemContainerFixture, FillInListOrderOrSortedWithoutEqualLines)
{
    auto* choice = new wxChoice(frame, wxID_ANY);
    fnFillItemContainer(choice, lines({"Beta", "alpha", "Beta"}), nullptr, nullptr, false);
    EXPECT_EQ("Beta=1;alpha=2;Beta=3;", items_of(choice));
    // Appended after the items there, duplicates included.
    fnFillItemContainer(choice, lines({"Beta"}), nullptr, nullptr, false);
    EXPECT_EQ("Beta=1;alpha=2;Beta=3;Beta=1;", items_of(choice));

    int calls = 0;
    // The four earlier items are replaced. Of the equal lines the earlier ones remain: alpha with
    // 2, not ALPHA with 3, and Beta with 1, not BETA with 5.
    fnFillItemContainer(choice, lines({"Beta", "alpha", "ALPHA", "gamma", "BETA"}), case_blind,
                        &calls, true);
    EXPECT_EQ("alpha=2;Beta=1;gamma=4;", items_of(choice));
    // Shows that the caller's pointer reached the comparison function.
    EXPECT_GT(calls, 0);

    auto* list = new wxListBox(frame, wxID_ANY);
    fnFillItemContainer(list, CZUBList<SControlWithItemLine>(), case_blind, &calls, true);
    EXPECT_EQ("", items_of(list));
    // Not an item container: nothing happens.
    fnFillItemContainer(frame, lines({"x"}), nullptr, nullptr, true);
}
} // namespace
