// Choice controls carrying codes as client data, on real toolkit controls.
#include "pallwick/common/gui/services/NQChoiceItems.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include <memory>

namespace
{
// The frame owns the choice as its child window, so destroying the frame in TearDown frees both.
// Codes travel as integers cast to client data pointers and are never dereferenced.
struct ChoiceFixture : testing::Test
{
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "choices");
        choice = new wxChoice(frame, wxID_ANY);
    }
    void TearDown() override { frame->Destroy(); }
    void add(const char* label, wxUIntPtr data)
    {
        choice->Append(label, reinterpret_cast<void*>(data));
    }
    wxFrame* frame = nullptr;
    wxChoice* choice = nullptr;
};

TEST_F(ChoiceFixture, CodesWithTheFlagBit)
{
    add("plain", 5);
    add("flag off", 5 | kChoiceFlagOffBit);
    bool flag = true;
    // Nothing selected.
    EXPECT_EQ(0xFFFFu, fnGetChoiceSelectionCode(choice, flag));
    EXPECT_TRUE(flag);
    // With nothing selected this answers 5, which is not read from "plain", although that item
    // carries the same number.
    EXPECT_EQ(5u, fnGetChoiceSelectionData(choice));
    EXPECT_EQ(100, fnGetChoiceSelectionValue(choice));

    // Both items share code 5 and differ only in kChoiceFlagOffBit: false finds item 1, true finds
    // item 0. Reading the selection back strips the bit and reports it through flag.
    fnSelectChoiceItemByCode(choice, 5, false);
    EXPECT_EQ(1, choice->GetSelection());
    EXPECT_EQ(5u, fnGetChoiceSelectionCode(choice, flag));
    EXPECT_FALSE(flag);
    fnSelectChoiceItemByCode(choice, 5, true);
    EXPECT_EQ(0, choice->GetSelection());
    EXPECT_EQ(5u, fnGetChoiceSelectionCode(choice, flag));
    EXPECT_TRUE(flag);

    fnSelectChoiceItemByData(choice, 5 | kChoiceFlagOffBit);
    EXPECT_EQ(1, choice->GetSelection());
    fnSelectChoiceItemByValue(choice, 77); // none: unchanged
    EXPECT_EQ(1, choice->GetSelection());
    fnSelectChoiceItemByValue(choice, 5);
    EXPECT_EQ(5, fnGetChoiceSelectionValue(choice));
}
} // namespace
