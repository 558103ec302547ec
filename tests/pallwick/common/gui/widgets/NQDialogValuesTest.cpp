// Dialog value helpers on a page and a dialog loaded from an XRC resource, checked against the
// toolkit's own XRCCTRL lookup.
#include "pallwick/common/gui/widgets/NQDialogValues.h"
#include "tests/pallwick/common/gui/widgets/DialogValuesFixture.h"

namespace
{
using namespace dialog_values_test;

// Compares the helpers' name lookup with FindWindow on the XRC id: depth first, the starting
// window included, child dialogs left out. Each case is observed by switching the control off and
// on through fnEnableWidget.
TEST_F(DialogValuesTest, LookupIsTheToolkitsAfreshAtEveryCall)
{
    wxDialog* dialog = wxXmlResource::Get()->LoadDialog(page, "ID_SUB_DIALOG");
    ASSERT_NE(dialog, nullptr);
    // Proves that the dialog does hold this control, so the null expected below comes from the
    // search stopping at the child dialog and not from a control that was not made.
    ASSERT_NE(wxDynamicCast(dialog->FindWindow(XRCID("ID_IN_DIALOG")), wxTextCtrl), nullptr);

    struct Case
    {
        const wchar_t* name;
        const char* utf8_name;
        // Null where the lookup must fail and report one assertion.
        wxWindow* expected;
    };
    // Goes through ID_INNER, whose subtree has a single ID_TWIN, so the expected pointer does not
    // depend on the search order under test.
    wxTextCtrl* inner_twin = XRCCTRL(*XRCCTRL(*page, "ID_INNER", wxPanel), "ID_TWIN", wxTextCtrl);
    // The stock names wxID_OK and wxID_APPLY must map to the toolkit's stock ids, not to newly
    // made ones. The last row gives the same accented name as wide characters and as UTF-8, where
    // the letter U+00C9 is the two bytes C3 89.
    const Case cases[] = {
        {L"ID_PAGE", "ID_PAGE", page},
        {L"ID_TWIN", "ID_TWIN", inner_twin},
        {L"ID_IN_DIALOG", "ID_IN_DIALOG", nullptr},
        {L"wxID_OK", "wxID_OK", page->FindWindow(wxID_OK)},
        {L"wxID_APPLY", "wxID_APPLY", page->FindWindow(wxID_APPLY)},
        {L"ID_\u00C9T\u00C9", "ID_\xC3\x89T\xC3\x89", page->FindWindow(XRCID("ID_\xC3\x89T\xC3\x89"))},
    };
    ASSERT_NE(inner_twin, nullptr);
    EXPECT_EQ("inner", inner_twin->GetValue());
    // Without these checks a button missing from the page would turn its row into a "not found"
    // case and pass unnoticed.
    EXPECT_NE(nullptr, cases[3].expected);
    EXPECT_NE(nullptr, cases[4].expected);
    ASSERT_NE(nullptr, cases[5].expected);
    EXPECT_EQ("wxCheckBox", wxString(cases[5].expected->GetClassInfo()->GetClassName()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8_name);
        // The toolkit's own lookup agrees.
        EXPECT_EQ(c.expected, xrcctrl<wxWindow>(c.utf8_name));
        // Drops reports from earlier cases, so the counts below belong to this call.
        asserts.clear();
        fnEnableWidget(c.name, page, false);
        if (c.expected == nullptr) {
            EXPECT_EQ(1u, asserts.size());
            // Nothing was found, so there is no control whose state could be read.
            continue;
        }
        EXPECT_TRUE(asserts.empty());
        // IsThisEnabled reads the window's own flag; IsEnabled would also be false for a child of
        // a disabled parent.
        EXPECT_FALSE(c.expected->IsThisEnabled());
        // Switching back on also restores the page itself after the ID_PAGE case, before the next
        // names are tried.
        fnEnableWidget(c.name, page, true);
        EXPECT_TRUE(c.expected->IsThisEnabled());
    }
    // The dialog's control stayed as it was.
    EXPECT_TRUE(dialog->FindWindow(XRCID("ID_IN_DIALOG"))->IsThisEnabled());

    // Text helpers on the twin name reach the first one too.
    fnSetTextCtrlValue(ZubDescStr("first"), L"ID_TWIN", page);
    EXPECT_EQ("first", inner_twin->GetValue());
    wxTextCtrl* outer_twin = nullptr;
    // Walks direct children and compares names, because a lookup by id would return the inner twin
    // again. The inner one is a grandchild and is not visited.
    for (wxWindow* child : page->GetChildren())
        if (child->GetName() == "ID_TWIN")
            outer_twin = wxDynamicCast(child, wxTextCtrl);
    ASSERT_NE(outer_twin, nullptr);
    EXPECT_EQ("outer", outer_twin->GetValue());
    EXPECT_EQ("first", bytes_of(fnGetTextCtrlValue(L"ID_TWIN", page)));

    // No cache: a control made after a failed call is found by the next one.
    asserts.clear();
    // A failed read gives an empty text and one report.
    EXPECT_EQ("", bytes_of(fnGetTextCtrlValue(L"ID_LATE", page)));
    EXPECT_EQ(1u, asserts.size());
    // XRCID returns the same number for the same name within a process, so this control carries
    // the id that the failed call looked for.
    auto* late = new wxTextCtrl(page, XRCID("ID_LATE"), "late");
    EXPECT_EQ("late", bytes_of(fnGetTextCtrlValue(L"ID_LATE", page)));
    // Still the one report from before: the second read found its control.
    EXPECT_EQ(1u, asserts.size());
    EXPECT_EQ(late, xrcctrl<wxTextCtrl>("ID_LATE"));
    dialog->Destroy();
}

// Takes the enabled flags of the page's controls as a string and compares it before and after, so
// a change to a neighbour shows up as well as a change to the target.
TEST_F(DialogValuesTest, EnableTouchesOnlyTheNamedControl)
{
    std::vector<wxWindow*> all;
    for (wxWindow* child : page->GetChildren())
        all.push_back(child);
    // The list above holds direct children, so the twin inside the inner panel is added by hand.
    for (wxWindow* child : XRCCTRL(*page, "ID_INNER", wxPanel)->GetChildren())
        all.push_back(child);
    wxWindow* target = xrcctrl<wxWindow>("ID_STARTOFFSET");
    // Starts with one control off, so a helper that enabled more than its target would change the
    // string.
    xrcctrl<wxWindow>("ID_NOTES")->Disable();
    auto states = [&] {
        std::string out;
        for (wxWindow* window : all)
            out += window->IsThisEnabled() ? '1' : '0';
        return out;
    };
    const std::string before = states();
    fnEnableWidget(L"ID_STARTOFFSET", page, false);
    EXPECT_FALSE(target->IsThisEnabled());
    // Disabling twice must not count up: the single enable that follows brings the control back.
    fnEnableWidget(L"ID_STARTOFFSET", page, false);
    EXPECT_FALSE(target->IsThisEnabled());
    fnEnableWidget(L"ID_STARTOFFSET", page, true);
    EXPECT_TRUE(target->IsThisEnabled());
    EXPECT_EQ(before, states());
    // The disabled one is enabled by name and nothing else moves.
    fnEnableWidget(L"ID_NOTES", page, true);
    EXPECT_TRUE(xrcctrl<wxWindow>("ID_NOTES")->IsThisEnabled());
    std::string expected = before;
    // Finds the position of ID_NOTES in the list and flips that one character; the rest must equal
    // the state before.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == xrcctrl<wxWindow>("ID_NOTES"))
            expected[i] = '1';
    EXPECT_EQ(expected, states());
    EXPECT_TRUE(asserts.empty());
}

// Values travel as unsigned 32-bit numbers and are read back as signed ones. Values inside
// -10..100 must return unchanged, and what happens to the others is left to the control.
TEST_F(DialogValuesTest, SpinValuesPassWithoutEventAndTheControlKeepsItsRange)
{
    auto* spin = xrcctrl<wxSpinCtrl>("ID_MAX_RESYNC_DIST");
    auto* other = xrcctrl<wxSpinCtrl>("ID_OTHER_SPIN");
    ASSERT_NE(spin, nullptr);
    int events = 0;
    // Both event kinds are bound because a change to a spin control can be announced as a new
    // number or as new text; setting by the helper must cause neither.
    spin->Bind(wxEVT_SPINCTRL, [&](wxSpinEvent&) { ++events; });
    spin->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++events; });
    EXPECT_EQ(5, fnGetSpinCtrlValue(L"ID_MAX_RESYNC_DIST", page));

    // In range: given back; 0xFFFFFFFF is -1.
    for (std::uint32_t value : {0u, 100u, 42u, 0xFFFFFFFFu, 0xFFFFFFF6u}) {
        // The bits are kept and the sign is reinterpreted: 0xFFFFFFF6 is -10, exactly the minimum,
        // and 100 is exactly the maximum.
        fnSetSpinCtrlValue(value, L"ID_MAX_RESYNC_DIST", page);
        EXPECT_EQ(static_cast<std::int32_t>(value), fnGetSpinCtrlValue(L"ID_MAX_RESYNC_DIST", page));
        EXPECT_EQ(spin->GetValue(), fnGetSpinCtrlValue(L"ID_MAX_RESYNC_DIST", page));
    }
    // Out of range: whatever the control makes of the same signed value.
    for (std::uint32_t value : {101u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF5u}) {
        // The values are 101, one above the maximum; the largest and the smallest 32-bit integers;
        // and 0xFFFFFFF5, which is -11, one below the minimum.
        SCOPED_TRACE(value);
        fnSetSpinCtrlValue(value, L"ID_MAX_RESYNC_DIST", page);
        // The second control has the same range and serves as the reference, so the test does not
        // assume how a platform limits a value.
        other->SetValue(static_cast<std::int32_t>(value));
        EXPECT_EQ(other->GetValue(), fnGetSpinCtrlValue(L"ID_MAX_RESYNC_DIST", page));
        EXPECT_GE(spin->GetValue(), -10);
        EXPECT_LE(spin->GetValue(), 100);
    }
    // Runs queued events first; otherwise a late one would escape the zero check.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(0, events);
    EXPECT_TRUE(asserts.empty());
}

// Runs the same steps on a single-line and a multi-line control. Each write must raise exactly one
// text event, and the text must come back as UTF-8 whichever encoding it was given in.
TEST_F(DialogValuesTest, TextIsReplacedWithOneEventAndRoundTripsInUtf8)
{
    // Three characters of 2, 3 and 3 bytes with two spaces between, 10 bytes in all, so a mix-up
    // of characters and bytes would show in the comparison.
    const char* const utf8 = "\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD";
    for (const char* name : {"ID_STARTOFFSET", "ID_NOTES"}) {
        SCOPED_TRACE(name);
        // Widening byte by byte is enough here because both names are ASCII.
        const std::wstring wide_name(name, name + std::strlen(name));
        auto* text = xrcctrl<wxTextCtrl>(name);
        ASSERT_NE(text, nullptr);
        int* events = count_text_events(text);

        const ZubDescStr empty_read = fnGetTextCtrlValue(wide_name.c_str(), page);
        EXPECT_EQ("", bytes_of(empty_read));
        // The encoding is set even on an empty result.
        EXPECT_EQ(ZubEnc::utf8, empty_read.get_encoding());

        struct Step
        {
            ZubDescStr text;
            std::string expected;
        };
        // The second and third steps are the same text from UTF-8 and from wide characters. The
        // two empty steps in a row require an event even when the write changes nothing.
        const Step steps[] = {
            {ZubDescStr("first line"), "first line"},
            {ZubDescStr(utf8, ZUB_STR_END, ZubEnc::utf8), utf8},
            {ZubDescStr(L"\u00E9 \u20AC \u4E2D"), utf8},
            {ZubDescStr(""), ""},
            {ZubDescStr(""), ""},
            {ZubDescStr("x"), "x"},
        };
        int expected_events = 0;
        for (const Step& step : steps) {
            fnSetTextCtrlValue(step.text, wide_name.c_str(), page);
            wxTheApp->ProcessPendingEvents();
            // The counter is not reset between steps, so after step n it must stand at n; a
            // missing or doubled event fails from that step on.
            EXPECT_EQ(++expected_events, *events) << step.expected;
            EXPECT_EQ(wxString::FromUTF8(step.expected), text->GetValue());
            const ZubDescStr read = fnGetTextCtrlValue(wide_name.c_str(), page);
            EXPECT_EQ(ZubEnc::utf8, read.get_encoding());
            EXPECT_EQ(step.expected, bytes_of(read));
        }
    }
    EXPECT_TRUE(asserts.empty());
}

// Calls each helper with a name that does not exist and, for the typed ones, with a control of the
// wrong class. Each call must report once, change nothing and send no text event.
TEST_F(DialogValuesTest, MissingOrMistypedControlsAreReportedAndLeftAlone)
{
    auto* spin = xrcctrl<wxSpinCtrl>("ID_MAX_RESYNC_DIST");
    auto* text = xrcctrl<wxTextCtrl>("ID_STARTOFFSET");
    // ChangeValue sends no text event, unlike SetValue, so the counter bound next starts from a
    // quiet control.
    text->ChangeValue("kept");
    int* text_events = count_text_events(text);
    int* spin_events = count_text_events(spin);
    const std::string states_before = [&] {
        std::string out;
        for (wxWindow* child : page->GetChildren())
            out += child->IsThisEnabled() ? '1' : '0';
        return out;
    }();

    // Setters do their work in `call` and leave `answered_nothing` null. Getters have an empty
    // `call` and do their work in `answered_nothing`, so the helper runs once per case and the
    // count of one report holds for both kinds.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        // For the getters: what they must answer.
        std::function<bool()> answered_nothing;
    };
    const Case cases[] = {
        {"spin get, no control", [] {}, [&] { return fnGetSpinCtrlValue(L"ID_NOWHERE", page) == 0; }},
        {"spin get, a text control", [] {}, [&] { return fnGetSpinCtrlValue(L"ID_STARTOFFSET", page) == 0; }},
        {"spin set, no control", [&] { fnSetSpinCtrlValue(7, L"ID_NOWHERE", page); }, nullptr},
        {"spin set, a text control", [&] { fnSetSpinCtrlValue(7, L"ID_STARTOFFSET", page); }, nullptr},
        {"text get, no control", [] {}, [&] { return bytes_of(fnGetTextCtrlValue(L"ID_NOWHERE", page)).empty(); }},
        {"text get, a spin control", [] {},
         [&] { return bytes_of(fnGetTextCtrlValue(L"ID_MAX_RESYNC_DIST", page)).empty(); }},
        {"text set, no control", [&] { fnSetTextCtrlValue(ZubDescStr("new"), L"ID_NOWHERE", page); }, nullptr},
        {"text set, a spin control",
         [&] { fnSetTextCtrlValue(ZubDescStr("77"), L"ID_MAX_RESYNC_DIST", page); }, nullptr},
        {"text set, a panel", [&] { fnSetTextCtrlValue(ZubDescStr("new"), L"ID_INNER", page); }, nullptr},
        {"enable, no control", [&] { fnEnableWidget(L"ID_NOWHERE", page, false); }, nullptr},
        {"enable, empty name", [&] { fnEnableWidget(L"", page, false); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asserts.clear();
        c.call();
        // A null std::function tests false, which skips this check for the setters.
        if (c.answered_nothing) {
            EXPECT_TRUE(c.answered_nothing());
        }
        EXPECT_EQ(1u, asserts.size());
    }
    wxTheApp->ProcessPendingEvents();
    // 5 is the value from the resource: neither the 7 nor the "77" reached this control.
    EXPECT_EQ(5, spin->GetValue());
    EXPECT_EQ("kept", text->GetValue());
    EXPECT_EQ(0, *text_events);
    EXPECT_EQ(0, *spin_events);
    std::string states_after;
    for (wxWindow* child : page->GetChildren())
        states_after += child->IsThisEnabled() ? '1' : '0';
    EXPECT_EQ(states_before, states_after);
    // The failed enable calls, the one with the empty name included, must not fall back on the
    // page they search in.
    EXPECT_TRUE(page->IsThisEnabled());
}
} // namespace
