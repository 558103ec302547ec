// Widget values by kind of control, list-control and tree selections, and item lists.
#include "tests/pallwick/common/gui/scriptwindows/ScriptWindowsTestSupport.h"

#include <functional>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>

namespace
{
using script_windows_test::flush_events;

// Counts the freezes and thaws that reach the control itself.
template <class Control>
class Counted : public Control
{
public:
    using Control::Control;
    int freezes = 0;
    int thaws = 0;

protected:
    void DoFreeze() override
    {
        ++freezes;
        Control::DoFreeze();
    }
    void DoThaw() override
    {
        ++thaws;
        Control::DoThaw();
    }
};

class ScriptWidgetsTest : public script_windows_test::ScriptWindowsTest
{
protected:
    void SetUp() override
    {
        ScriptWindowsTest::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "widgets");
    }
    void TearDown() override
    {
        frame->Destroy();
        flush_events();
        ScriptWindowsTest::TearDown();
    }
    // The control as global `w`.
    void expose_w(wxWindow* control) { expose("w", control); }

    wxFrame* frame = nullptr;
};

TEST_F(ScriptWidgetsTest, ValuesOfSimpleKinds)
{
    const struct
    {
        std::function<wxWindow*(wxWindow*)> make;
        const char* script;
        const char* output;
    } cases[] = {
        {[](wxWindow* p) {
             return new wxCheckBox(p, wxID_ANY, "3", wxDefaultPosition, wxDefaultSize,
                                   wxCHK_3STATE);
         },
         "w.set_value(true); out(w.get_value()); w.set_value(); out(w.get_value()); "
         "w.set_value(0); out(w.get_value());",
         "true\nundefined\nfalse"},
        {[](wxWindow* p) { return new wxCheckBox(p, wxID_ANY, "2"); },
         "w.set_value(1); out(w.get_value()); w.set_value(undefined); out(w.get_value());",
         "true\nfalse"},
        {[](wxWindow* p) { return new wxTextCtrl(p, wxID_ANY, "old"); },
         "out(w.get_value()); w.set_value(12); out(typeof w.get_value() + ' ' + w.get_value());",
         "old\nstring 12"},
        {[](wxWindow* p) { return new wxToggleButton(p, wxID_ANY, "t"); },
         "w.set_value('x'); out(w.get_value()); w.set_value(''); out(w.get_value());",
         "true\nfalse"},
        {[](wxWindow* p) {
             return new wxRadioButton(p, wxID_ANY, "r", wxDefaultPosition, wxDefaultSize,
                                      wxRB_SINGLE);
         },
         "w.set_value(true); out(w.get_value());", "true"},
        {[](wxWindow* p)
         { return new wxSpinCtrl(p, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, 0, 50); },
         "w.set_value('7'); out(w.get_value()); w.set_value(99); out(w.get_value());", "7\n50"},
        {[](wxWindow* p) { return new wxSlider(p, wxID_ANY, 0, 0, 10); },
         "w.set_value(4.9); out(w.get_value());", "4"},
        // Gauges clamp into their range as spin controls and sliders do.
        {[](wxWindow* p) { return new wxGauge(p, wxID_ANY, 20); },
         "w.set_value(5); out(w.get_value()); w.set_value(30); out(w.get_value()); "
         "w.set_value(-3); out(w.get_value());",
         "5\n20\n0"},
        {[](wxWindow* p) { return new wxDatePickerCtrl(p, wxID_ANY); },
         "var d = new Date(2024, 1, 29); w.set_value(d); var r = w.get_value();"
         "out(r instanceof Date); out(r.getFullYear() + '-' + r.getMonth() + '-' + r.getDate());"
         "try { w.set_value('2024'); } catch (e) { out(e.name + ' ' + e.message); }",
         "true\n2024-1-29\nTypeError parameter 0 should be a Date object"},
        {[](wxWindow* p) { return new wxButton(p, wxID_ANY, "b"); },
         "try { w.get_value(); } catch (e) { out(e.name + ' ' + e.message); }"
         "try { w.set_value(1); } catch (e) { out(e.name + ' ' + e.message); }",
         "TypeError widget type not yet handled wxButton\nTypeError widget type not yet handled "
         "wxButton"},
    };
    for (const auto& c : cases)
    {
        wxWindow* control = c.make(frame);
        expose_w(control);
        EXPECT_EQ(run(c.script), c.output) << c.script;
        control->Destroy();
    }
    // The native controls hold what scripts wrote.
    auto* text = new wxTextCtrl(frame, wxID_ANY);
    auto* date = new wxDatePickerCtrl(frame, wxID_ANY);
    expose_w(text);
    expose("d", date);
    run("w.set_value('native'); d.set_value(new Date(2001, 11, 31));");
    EXPECT_EQ(text->GetValue(), "native");
    EXPECT_EQ(date->GetValue().Format("%Y-%m-%d"), "2001-12-31");
    EXPECT_EQ(run("out(d.get_value().getTime() === " +
                  std::to_string(date->GetValue().GetValue().GetValue()) + ");"),
              "true");
}

TEST_F(ScriptWidgetsTest, ComboBoxesChoicesAndListBoxes)
{
    const wxString labels[] = {"Alpha", "Beta"};
    auto* combo = new wxComboBox(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 2, labels);
    auto* choice = new wxChoice(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, labels);
    auto* list = new wxListBox(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, labels);
    expose("c", combo);
    expose("ch", choice);
    expose("l", list);
    // The item that matches regardless of case is selected, then the text is set (the
    // toolkit's entry drops the selection when its text changes).
    EXPECT_EQ(run("c.set_value('alpha'); out(c.get_value());"), "alpha");
    EXPECT_EQ(run("c.set_value(1); out(c.get_value());"), "Beta");
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_EQ(run("c.set_value('zzz'); out(c.get_value());"), "zzz");
    EXPECT_EQ(combo->GetValue(), "zzz");
    EXPECT_EQ(run("c.set_value('Beta'); out(c.get_value());"), "Beta");
    EXPECT_EQ(combo->GetSelection(), 1);

    EXPECT_EQ(
        run("out(ch.get_value()); out(l.get_value()); ch.set_value('BETA'); l.set_value(0);"
            "out(ch.get_value()); out(l.get_value()); ch.set_value('zzz'); out(ch.get_value());"
            "l.set_value(-1); out(l.get_value());"),
        "-1\n-1\n1\n0\n1\n-1");
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(run("try { ch.set_value(2); } catch (e) { out(e.name + ' ' + e.message); } "
                  "out(ch.get_value());"),
              "RangeError cannot select item: invalid index '2'\n1");
}

TEST_F(ScriptWidgetsTest, ListControlSelection)
{
    auto* list =
        new Counted<wxListCtrl>(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn("label");
    for (const char* label : {"a", "b", "c"})
        list->InsertItem(list->GetItemCount(), label);
    expose_w(list);
    const struct
    {
        const char* value;
        const char* output;
    } cases[] = {
        {"[0, 2]", "0,2"},
        {"'b'", "1"},
        {"['c', 0]", "0,2"},
        {"'q'", "Error cannot select item: item 'q' not found"},
        {"3", "RangeError cannot select item: invalid index '3'"},
        {"16", "RangeError cannot select item: invalid index '10'"},
        {"-1", "RangeError cannot select item: invalid index '-1'"},
        {"[1, 'zz']", "Error cannot select item: item 'zz' not found"},
        {"[]", ""},
    };
    for (const auto& c : cases)
    {
        const int freezes = list->freezes;
        const int thaws = list->thaws;
        EXPECT_EQ(run(std::string("try { w.set_value(") + c.value +
                      "); out(w.get_value().join(',')); }"
                      " catch (e) { out(e.name + ' ' + e.message); }"),
                  c.output)
            << c.value;
        EXPECT_EQ(list->freezes - freezes, 1) << c.value;
        EXPECT_EQ(list->thaws - thaws, 1) << c.value;
        EXPECT_FALSE(list->IsFrozen());
    }
    // A failure keeps the elements selected before it.
    EXPECT_EQ(run("try { w.set_value([1, 'zz']); } catch (e) {} out(w.get_value().join(','));"),
              "1");
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
}

TEST_F(ScriptWidgetsTest, TreeSelectionByPath)
{
    auto* tree = new Counted<wxTreeCtrl>(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxTR_DEFAULT_STYLE | wxTR_MULTIPLE);
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId a = tree->AppendItem(root, "a");
    tree->AppendItem(a, "b");
    tree->AppendItem(root, "b");
    expose_w(tree);
    const struct
    {
        const char* call;
        const char* output;
    } cases[] = {
        {"w.set_value('a/b')", "a/b"},
        {"w.set_value(['b', 'a/b'])", "a/b,b"},
        {"w.set_value('a:b', ':')", "a/b"},
        {"w.set_value(['a/b', 'a/b'])", ""},
        {"w.set_value('')", ""},
        {"w.set_value('a/c')",
         "Error cannot select item: in 'a/c', step 1 with label 'c' was not found"},
        {"w.set_value('A')",
         "Error cannot select item: in 'A', step 0 with label 'A' was not found"},
    };
    for (const auto& c : cases)
    {
        const int freezes = tree->freezes;
        EXPECT_EQ(run(std::string("try { ") + c.call +
                      "; out(w.get_value().join(',')); }"
                      " catch (e) { out(e.name + ' ' + e.message); }"),
                  c.output)
            << c.call;
        EXPECT_EQ(tree->freezes - freezes, 1) << c.call;
        EXPECT_FALSE(tree->IsFrozen());
    }
    // The root has the empty path; other separators join the same labels.
    EXPECT_EQ(run("w.set_value(''); out(w.get_value().length + ' [' + w.get_value()[0] + ']');"
                  "w.set_value('a/b'); out(w.get_value(':')[0]); out(w.get_value(' -> ')[0]);"),
              "1 []\na:b\na -> b");
    EXPECT_TRUE(tree->IsSelected(tree->GetLastChild(a)));
}

TEST_F(ScriptWidgetsTest, ItemListsAndTheirItems)
{
    const wxString labels[] = {"Alpha", "Beta", "Gamma"};
    auto* choice = new wxChoice(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, labels);
    auto* list = new wxListBox(frame, wxID_ANY);
    auto* plain = new wxListBox(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 1, labels);
    auto* text = new wxTextCtrl(frame, wxID_ANY);
    expose("ch", choice);
    expose("l", list);
    expose("p", plain);
    expose("t", text);
    EXPECT_EQ(run("out(ch.items === ch.items); out(t.items); out(ch.items.length); "
                  "out(ch.items.find('ALPHA'));"
                  "out(ch.items.find('x')); out(Object.prototype.toString.call(ch.items));"
                  "out(Object.prototype.toString.call(ch.items[0]));"),
              "true\nnull\n3\n0\n-1\n[object System.Windows.Widget.Items]\n[object "
              "System.Windows.Widget.Item]");
    // The list stays the widget's across collections that find no script reference to it.
    auto* widget = wxDynamicCast(registry->get_window_object(choice), ZubJavaScriptWidget);
    ZubJavaScriptWidget::Items* items = widget->get_items();
    host.env.heap->collect_garbage();
    EXPECT_EQ(run("ch.items.append('Delta'); out(ch.items.length);"), "4");
    EXPECT_EQ(widget->get_items(), items);

    EXPECT_EQ(
        run("var i = ch.items; i.insert(4, 'End'); i.insert(9, 'Never'); i.insert(0, 'Start');"
            "i.remove(99); out(i.length + ' ' + i[0].label + ' ' + i[5].label);"
            "var kept = i[1]; i.remove(0); out(kept.label);"
            "i[0].label = 'First'; out(i[0].label); i.length = 2; out(i.length);"
            "i.length = 4; out(i.length + ' [' + i[3].label + ']'); out(kept.label);"),
        "6 Start End\nBeta\nFirst\n2\n4 []\nBeta");
    EXPECT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetString(0), "First");
    EXPECT_EQ(
        run("ch.items.length = 0; out(ch.items.length); ch.items.clear(); out(ch.items.length);"),
        "0\n0");

    // Script data: the same value read back, kept across collections.
    EXPECT_EQ(run("l.items.append('one', { n: 1 }); l.items.append('two'); l.items[1].data = [2];"
                  "var d = l.items[0].data; out(d === l.items[0].data); out(l.items[1].data[0]);"
                  "out(l.items[0].other); l.items[0].other = 5; out(l.items[0].other);"),
              "true\n2\nundefined\nundefined");
    host.env.heap->collect_garbage();
    EXPECT_EQ(run("out(l.items[0].data.n + ' ' + l.items[1].data[0]); out(typeof l.items[2]);"),
              "1 2\nundefined");
    // Copies between lists: the data kinds must agree.
    EXPECT_EQ(run("p.items[0] = l.items[0];"), "throws: items data types are not in accordance");
    EXPECT_EQ(
        run("ch.items.append('x', 'data'); ch.items[0] = l.items[1]; out(ch.items[0].label + ' ' +"
            " ch.items[0].data[0]); ch.items[0].data[0] = 3; out(l.items[1].data[0]);"
            "ch.items[3] = l.items[0]; out(ch.items.length + ' ' + ch.items[3].label);"),
        "two 2\n3\n4 one");
    EXPECT_EQ(run("try { ch.items[0] = 5; } catch (e) { out(e.name); }"), "TypeError");
    // Native untyped data cannot take script data (the toolkit would delete it as an object).
    int native_data = 0;
    plain->SetClientData(0, &native_data);
    EXPECT_EQ(run("p.items[0].data = 1;"), "throws: items data types are not in accordance");
    EXPECT_EQ(run("p.items.append('y', 1);"), "throws: items data types are not in accordance");
    EXPECT_EQ(plain->GetClientData(0), &native_data);
    EXPECT_EQ(plain->GetCount(), 1u);

    // Once the control is gone, so are the list and its items.
    run("var gone = l.items, item = gone[0];");
    list->Destroy();
    flush_events();
    for (const char* source : {"out(gone.length);", "gone.append('z');", "out(item.label);",
                               "item.data = 1;", "out(l.items);"})
        EXPECT_EQ(run(source), "throws: window object already destroyed") << source;
}
} // namespace
