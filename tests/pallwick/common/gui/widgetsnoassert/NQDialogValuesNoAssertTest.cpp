// The dialog value helpers built without assertions, as a release build without them has
// them: a missing or mistyped control is still never read or written, and nothing crashes.
#include "pallwick/common/gui/widgets/NQDialogValues.h"
#include "tests/pallwick/common/gui/widgets/DialogValuesFixture.h"

// With level 0 the toolkit's assertion macros expand to nothing. Checking at compile time keeps
// this test from passing in a build where the assertions would still be active.
static_assert(wxDEBUG_LEVEL == 0, "this test runs the helpers without assertions");

namespace
{
using namespace dialog_values_test;

// Nothing reports a failed lookup here, so the results and the untouched controls are the
// evidence: getters answer 0 or an empty text, and setters change nothing.
TEST_F(DialogValuesTest, MistypedControlsAreLeftAloneWithoutAssertions)
{
    auto* spin = xrcctrl<wxSpinCtrl>("ID_MAX_RESYNC_DIST");
    auto* text = xrcctrl<wxTextCtrl>("ID_STARTOFFSET");
    text->ChangeValue("kept");
    int* text_events = count_text_events(text);
    int* spin_events = count_text_events(spin);

    EXPECT_EQ(0, fnGetSpinCtrlValue(L"ID_STARTOFFSET", page));
    EXPECT_EQ(0, fnGetSpinCtrlValue(L"ID_NOWHERE", page));
    fnSetSpinCtrlValue(7, L"ID_STARTOFFSET", page);
    // The multi-line control is tried too; its text must still be empty below.
    fnSetSpinCtrlValue(7, L"ID_NOTES", page);
    EXPECT_EQ("", bytes_of(fnGetTextCtrlValue(L"ID_MAX_RESYNC_DIST", page)));
    EXPECT_EQ("", bytes_of(fnGetTextCtrlValue(L"ID_INNER", page)));
    EXPECT_EQ("", bytes_of(fnGetTextCtrlValue(L"ID_NOWHERE", page)));
    fnSetTextCtrlValue(ZubDescStr("77"), L"ID_MAX_RESYNC_DIST", page);
    fnSetTextCtrlValue(ZubDescStr("new"), L"ID_INNER", page);
    fnSetTextCtrlValue(ZubDescStr("new"), L"ID_NOWHERE", page);
    fnEnableWidget(L"ID_NOWHERE", page, false);
    // Lets queued events arrive before the counters are compared with zero.
    wxTheApp->ProcessPendingEvents();

    EXPECT_EQ(5, spin->GetValue());
    EXPECT_EQ("kept", text->GetValue());
    EXPECT_EQ("", xrcctrl<wxTextCtrl>("ID_NOTES")->GetValue());
    EXPECT_EQ(0, *text_events);
    EXPECT_EQ(0, *spin_events);
    EXPECT_TRUE(page->IsThisEnabled());
    // The well-typed calls still work.
    fnSetSpinCtrlValue(9, L"ID_MAX_RESYNC_DIST", page);
    EXPECT_EQ(9, fnGetSpinCtrlValue(L"ID_MAX_RESYNC_DIST", page));
    fnSetTextCtrlValue(ZubDescStr("set"), L"ID_STARTOFFSET", page);
    EXPECT_EQ("set", bytes_of(fnGetTextCtrlValue(L"ID_STARTOFFSET", page)));
    // The count goes from 0 to 1 with this one valid write, which also proves that the counter was
    // working during the failed calls.
    EXPECT_EQ(1, *text_events);
}
} // namespace
