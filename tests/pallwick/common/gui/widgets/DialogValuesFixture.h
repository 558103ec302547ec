// A page and a dialog loaded from an XRC resource, for the dialog value helpers' tests: the
// fixture records the toolkit's assertion reports and counts text-changed events.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialog_values_test
{
// ID_INNER comes first in child order and holds one ID_TWIN; the page's own ID_TWIN follows
// it, so a breadth-first search would find the other one.
const char* const page_xrc = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="ID_PAGE">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxPanel" name="ID_INNER">
        <object class="wxBoxSizer">
          <orient>wxVERTICAL</orient>
          <object class="sizeritem"><object class="wxTextCtrl" name="ID_TWIN"><value>inner</value></object></object>
        </object>
      </object></object>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID_TWIN"><value>outer</value></object></object>
      <object class="sizeritem"><object class="wxSpinCtrl" name="ID_MAX_RESYNC_DIST">
        <min>-10</min><max>100</max><value>5</value></object></object>
      <object class="sizeritem"><object class="wxSpinCtrl" name="ID_OTHER_SPIN">
        <min>-10</min><max>100</max><value>5</value></object></object>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID_STARTOFFSET"/></object>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID_NOTES"><style>wxTE_MULTILINE</style></object></object>
      <object class="sizeritem"><object class="wxCheckBox" name="ID_ÉTÉ"><label>summer</label></object></object>
      <object class="sizeritem"><object class="wxButton" name="wxID_OK"><label>OK</label></object></object>
      <object class="sizeritem"><object class="wxButton" name="wxID_APPLY"><label>Apply</label></object></object>
    </object>
  </object>
  <object class="wxDialog" name="ID_SUB_DIALOG">
    <title>sub</title>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxTextCtrl" name="ID_IN_DIALOG"/></object>
    </object>
  </object>
</resource>
)";

// Target of record_assert. SetUp points it at the running test's list and TearDown resets it to
// null, so a report that arrives between tests is dropped instead of written to a list that has
// gone.
inline std::vector<wxString>* recorded_asserts = nullptr;

// Has the signature of a wxAssertHandler_t: file, line, function, condition, message. The last two
// are kept, as "condition: message". Because it returns normally, execution goes on after a failed
// assertion and a test can check what the helper did next.
inline void record_assert(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
{
    if (recorded_asserts != nullptr)
        recorded_asserts->push_back(cond + ": " + msg);
}

// Copies by explicit length and converts nothing, so the result is in whatever encoding the text
// holds. Tests that care about UTF-8 check get_encoding separately.
inline std::string bytes_of(const ZubDescStr& text)
{
    return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_byte_length());
}

struct DialogValuesTest : testing::Test
{
    static void SetUpTestSuite()
    {
        path = new wxString(wxFileName::CreateTempFileName("dlg-values") + ".xrc");
        FILE* file = std::fopen(path->utf8_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(page_xrc, file);
        // Closing flushes the buffered text, so that Load below reads the complete resource.
        std::fclose(file);
        // Registers the handlers that build the controls; without them the resource's object
        // classes could not be created.
        wxXmlResource::Get()->InitAllHandlers();
        ASSERT_TRUE(wxXmlResource::Get()->Load(*path));
    }
    static void TearDownTestSuite()
    {
        wxXmlResource::Get()->Unload(*path);
        wxRemoveFile(*path);
        delete path;
    }

    void SetUp() override
    {
        // Set before the handler is installed, so reports made while the page is being loaded land
        // in this test's list too.
        recorded_asserts = &asserts;
        previous_handler = wxSetAssertHandler(record_assert);
        frame = new wxFrame(nullptr, wxID_ANY, "values");
        // The page is a child of the frame, so destroying the frame in TearDown takes the page and
        // its controls with it.
        page = wxXmlResource::Get()->LoadPanel(frame, "ID_PAGE");
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        // Destroy merely queues a top-level window for deletion; processing the pending events
        // carries it out while the recording handler is still installed.
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxSetAssertHandler(previous_handler);
        recorded_asserts = nullptr;
    }

    template <class Control>
    Control* xrcctrl(const char* name) const
    {
        return XRCCTRL(*page, name, Control);
    }

    // wxEVT_TEXT events of `control` from now on, after the pending ones ran.
    int* count_text_events(wxWindow* control)
    {
        // Allocated separately so that the address held by the bound handler stays valid when
        // `counters` grows. The fixture owns the integer and frees it after TearDown, when the
        // window that could still count into it is gone.
        auto* count = new int(0);
        counters.emplace_back(count);
        control->Bind(wxEVT_TEXT, [count](wxCommandEvent&) { ++*count; });
        return count;
    }

    // Shared by the whole suite: the resource is loaded once, while each test builds its own page
    // from it.
    static inline wxString* path = nullptr;
    wxAssertHandler_t previous_handler = nullptr;
    std::vector<wxString> asserts;
    std::vector<std::unique_ptr<int>> counters;
    wxFrame* frame = nullptr;
    wxPanel* page = nullptr;
};
} // namespace dialog_values_test
