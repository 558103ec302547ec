// Item controls filled from recently-used URL lists, on real toolkit controls: the list's
// paths most recent first, and the lines sorted newest first with one item per date.
#include "pallwick/common/gui/remote/NQUrlMruControls.h"
#include "tests/pallwick/common/src/remote/UrlMruTestSupport.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include <string>

using namespace vindle_test;

namespace
{
struct UrlMruControls : testing::Test
{
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "urls"); }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

// "text@day;" of every item, the day read from the entry the item carries.
std::string items_of(wxItemContainer* items)
{
    std::string out;
    for (unsigned int i = 0; i < items->GetCount(); ++i)
    {
        const auto* entry = static_cast<const SNQUrlMruEntry*>(items->GetClientData(i));
        out += items->GetString(i).utf8_string() + "@" +
               (entry ? std::to_string(int(entry->date.to_double())) : "?") + ";";
    }
    return out;
}
} // namespace

TEST_F(UrlMruControls, ComboGetsThePathsMostRecentFirst)
{
    ZPUrlMru mru(4);
    mru.add(mru_entry(local_url("/a"), 1));
    mru.add(mru_entry(local_url("/b"), 2));
    mru.add(mru_entry(local_url("/a"), 3));
    auto* combo = new wxComboBox(frame, wxID_ANY);
    combo->Append("old");
    fnFillUrlMruControl(mru, combo);
    EXPECT_EQ("/a@3;/b@2;", items_of(combo));
    fnFillUrlMruControl(ZPUrlMru(), combo);
    EXPECT_EQ(0u, combo->GetCount());
}

TEST_F(UrlMruControls, LinesByDateNewestFirstOnePerDate)
{
    CZUBList<SNQUrlMruEntry> list;
    list.AddTail(mru_entry(local_url("/c"), 3));
    list.AddTail(mru_entry(local_url("/e"), 5));
    list.AddTail(mru_entry(local_url("/a"), 1));
    list.AddTail(mru_entry(local_url("/f"), 5)); // exactly the date of "/e": dropped
    list.AddTail(mru_entry(local_url("/d"), 4));
    CZUBList<SControlWithItemLine> lines;
    fnGetUrlMruLines(list, lines);

    auto* choice = new wxChoice(frame, wxID_ANY);
    choice->Append("old");
    fnFillUrlMruLines(choice, lines, &fnCompareUrlMruLinesByDate);
    EXPECT_EQ("/e@5;/d@4;/c@3;/a@1;", items_of(choice));
    // Without a comparator the lines keep their order.
    fnFillUrlMruLines(choice, lines, nullptr);
    EXPECT_EQ("/c@3;/e@5;/a@1;/f@5;/d@4;", items_of(choice));
}
