#include "tests/pallwick/common/gui/scriptwindows/ScriptWindowsTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <string>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

namespace
{
using script_windows_test::flush_events;
using script_windows_test::ScriptWindowsTest;

// A frame that vetoes closing unless forced.
class StubbornFrame : public wxFrame
{
public:
    StubbornFrame() : wxFrame(nullptr, wxID_ANY, "stubborn")
    {
        Bind(wxEVT_CLOSE_WINDOW,
             [this](wxCloseEvent& event)
             {
                 if (event.CanVeto())
                     event.Veto();
                 else
                     Destroy();
             });
    }
};

TEST_F(ScriptWindowsTest, OneObjectPerWindowOfTheClassOfItsKind)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
    auto* panel = new wxPanel(frame);
    auto* button = new wxButton(panel, wxID_OK, "OK");
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "dialog");
    bool created = false;
    ZubJavaScriptWindow* first = registry->get_window_object(frame, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(registry->get_window_object(frame, &created), first);
    EXPECT_FALSE(created);
    expose("f", frame);
    expose("p", panel);
    expose("b", button);
    expose("d", dialog);
    const struct
    {
        const char* name;
        const char* prototype;
    } cases[] = {{"f", "System.Windows.TopLevelWindow"},
                 {"d", "System.Windows.DialogBox"},
                 {"b", "System.Windows.Widget"}};
    for (const auto& c : cases)
        EXPECT_EQ(registry->get_window_object(c.name[0] == 'f'   ? static_cast<wxWindow*>(frame)
                                              : c.name[0] == 'd' ? static_cast<wxWindow*>(dialog)
                                                                 : button)
                      ->get_class()
                      .to_wx(),
                  c.prototype);
    // A plain window answers the toolkit's class name.
    EXPECT_EQ(registry->get_window_object(panel)->get_class().to_wx(), "wxPanel");
    EXPECT_EQ(run("out(typeof d.show_modal); out(typeof f.show_modal); out(typeof b.show);"
                  "out(p.parent === f); out(f.parent);"),
              "function\nundefined\nfunction\ntrue\nnull");
    dialog->Destroy();
    frame->Destroy();
    flush_events();
}

TEST_F(ScriptWindowsTest, DestroyedWindowObjectsStayPlainValues)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
    EXPECT_FALSE(registry->is_watching_destroyed());
    expose("f", frame);
    EXPECT_TRUE(registry->is_watching_destroyed());
    run("f.note = 'kept'; var same = f;");
    frame->Destroy();
    flush_events();
    EXPECT_EQ(registry->count(), 0);
    EXPECT_FALSE(registry->is_watching_destroyed());
    for (const char* source : {"out(f.label);", "f.show();", "f.on_show = function () {};",
                               "f.label = 'x';"})
        EXPECT_EQ(run(source), "throws: window object already destroyed") << source;
    EXPECT_EQ(run("out(f.note); out(f === same);"), "kept\ntrue");
    // A new window turns the watch on again.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    registry->get_window_object(other);
    EXPECT_TRUE(registry->is_watching_destroyed());
    other->Destroy();
    flush_events();
    EXPECT_FALSE(registry->is_watching_destroyed());
}

TEST_F(ScriptWindowsTest, PropertiesAndMethods)
{
    auto* frame = new StubbornFrame;
    auto* button = new wxButton(frame, 4711, "press");
    frame->SetSize(300, 150);
    int clicks = 0;
    int menus = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 4711; });
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++menus; });
    expose("f", frame);
    expose("b", button);
    EXPECT_EQ(run("f.label = 'renamed'; out(f.label); out(b.id);"), "renamed\n4711");
    EXPECT_EQ(frame->GetLabel(), "renamed");
    // Read-only members keep their values.
    EXPECT_EQ(run("b.id = 5; f.shown = true; f.parent = b; out(b.id); out(f.shown); out(f.parent);"),
              "4711\nfalse\nnull");
    EXPECT_EQ(run("f.show(); out(f.shown); f.show(false); out(f.shown);"), "true\nfalse");
    EXPECT_EQ(run("f.set_size(200, -1);"), "");
    EXPECT_EQ(frame->GetSize().GetWidth(), 200);
    EXPECT_EQ(frame->GetSize().GetHeight(), 150);
    EXPECT_EQ(run("b.send_command(4711, 'BUTTON'); out('sent');"), "sent");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(run("b.send_command(4711, 'TOOL');"), "");
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(run("b.send_command(4711, 'KEY');"), "throws: unsupported event type 'KEY'");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(menus, 1);
    run("b.post_command(4711, 'BUTTON');");
    EXPECT_EQ(clicks, 1);
    flush_events();
    EXPECT_EQ(clicks, 2);
    run("f.close();");
    flush_events();
    EXPECT_EQ(run("out(f.label);"), "renamed");
    run("f.close(true);");
    flush_events();
    EXPECT_EQ(run("out(f.label);"), "throws: window object already destroyed");
}

TEST_F(ScriptWindowsTest, UnknownShownFramesReachTheHookOnce)
{
    EXPECT_FALSE(registry->is_watching_shown());
    run("var seen = []; System.Windows.TopLevelWindow.on_unknown_shown ="
        " function (w) { seen.push(w.label); };");
    EXPECT_TRUE(registry->is_watching_shown());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "unknown");
    frame->Show();
    flush_events();
    frame->Hide();
    frame->Show();
    flush_events();
    EXPECT_EQ(run("out(seen.join(','));"), "unknown");
    // A throwing hook does not stop the frame from showing.
    run("System.Windows.TopLevelWindow.on_unknown_shown = function () { throw new Error('no'); };");
    auto* second = new wxFrame(nullptr, wxID_ANY, "second");
    second->Show();
    flush_events();
    EXPECT_TRUE(second->IsShown());
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_EQ(ui.logs[0].level, wxLOG_Error);
    EXPECT_NE(ui.logs[0].message.find("no"), std::string::npos) << ui.logs[0].message;
    EXPECT_EQ(run("out(delete System.Windows.TopLevelWindow.on_unknown_shown);"
                  "out(typeof System.Windows.TopLevelWindow.on_unknown_shown);"),
              "false\nfunction");
    run("System.Windows.TopLevelWindow.on_unknown_shown = null;");
    EXPECT_FALSE(registry->is_watching_shown());
    frame->Destroy();
    second->Destroy();
    flush_events();
}

TEST_F(ScriptWindowsTest, ModuleCannotBeReplaced)
{
    EXPECT_EQ(run("System.Windows = 1; out(typeof System.Windows);"
                  "out(delete System.Windows); out(typeof System.Windows.Window.prototype.show);"),
              "object\nfalse\nfunction");
    EXPECT_EQ(run("var c = System.Clock; System.Clock = 1; out(System.Clock === c);"
                  "out(delete System.Clock); out(System.Clock === c); out(typeof c);"),
              "true\nfalse\ntrue\nobject");
}

// The resource file of these tests, loaded through the script module.
std::string load_test_resources()
{
    return "System.Windows.XmlResource.load('" VINDLE_SOURCE_DIR "/tests/data/scriptwindows/windows.xrc');"
           "var W = System.Windows.Window;";
}

const wxWindowList::compatibility_iterator* no_iterator = nullptr;

bool top_level_titled(const wxString& title)
{
    (void)no_iterator;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetLabel() == title && !wxPendingDelete.Member(window))
            return true;
    return false;
}

TEST_F(ScriptWindowsTest, LoadingFromResources)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "holder");
    auto* panel = new wxPanel(frame, wxID_ANY);
    auto* tools = new wxToolBar(frame, wxID_ANY);
    auto* host_panel = new wxPanel; // not created yet: the resource creates it in place
    expose("f", frame);
    expose("p", panel);
    expose("t", tools);
    expose("hp", host_panel);
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_EQ(run(load_test_resources()), "");
    const struct
    {
        const char* call;
        const char* outcome;
    } failures[] = {
        {"W.load_from_xrc('ScriptTestPanel', 'PANEL')", "TypeError parameter 2 should be a Window derived object"},
        {"W.load_from_xrc('ScriptTestPanel', 'PANEL', 7)", "TypeError parameter 2 should be a Window derived object"},
        {"W.load_from_xrc('nope', 'DIALOG')", "Error could not load DIALOG resource named nope"},
        {"W.load_from_xrc('ScriptTestFrame', 'FRAME', undefined, p)",
         "TypeError invalid argument 3: in_place must be of type matching resource_type"},
        {"W.load_from_xrc('ScriptTestFrame', 'FRAME', undefined, 'p')",
         "TypeError parameter 3 should be a Window derived object"},
        {"W.load_from_xrc('ScriptTestToolBar', 'TOOLBAR', f, t)", "Error no in_place argument possible for toolbars"},
        // A window already created cannot be created again from the resource.
        {"W.load_from_xrc('ScriptTestPanel', 'PANEL', f, p)", "Error could not load PANEL resource named ScriptTestPanel"},
        {"W.load_from_xrc('ScriptTestFrame', 'WINDOW')", "Error invalid value 'WINDOW'"},
    };
    for (const auto& c : failures)
        EXPECT_EQ(run(std::string("try { ") + c.call + "; out('loaded'); } catch (e) { out(e.name + ' ' + e.message); }"),
                  c.outcome)
            << c.call;
    // A dialog without parent, a panel and a tool bar under the frame, a panel in place.
    EXPECT_EQ(run("var d = W.load_from_xrc('ScriptTestDialog', 'DIALOG'); out(Object.prototype.toString.call(d));"
                  "out(d.label); out(d.find_window('dialog_button').label); out(d.parent);"
                  "var q = W.load_from_xrc('ScriptTestPanel', 'PANEL', f); out(q.parent === f);"
                  "out(q.find_window('panel_button').label);"
                  "out(W.load_from_xrc('ScriptTestToolBar', 'TOOLBAR', f).parent === f);"
                  "out(W.load_from_xrc('ScriptTestPanel', 'PANEL', f, hp)); out(hp.find_window('panel_button').label);"
                  "out(hp.parent === f);"),
              "[object System.Windows.DialogBox]\nresource dialog\nPush\nnull\ntrue\nInside\ntrue\nundefined\nInside\ntrue");
    EXPECT_TRUE(registry->get_window_object(frame)->is_owned() == false);

    // A frame loaded by a script is destroyed when its environment ends, one found by the
    // script is not.
    auto* kept = new wxFrame(nullptr, wxID_ANY, "kept frame");
    {
        script_test::ScriptHost other;
        ASSERT_EQ(install_windows_module(other.env), 0);
        other.output.clear();
        other.run(load_test_resources() + "var loaded = W.load_from_xrc('ScriptTestFrame', 'FRAME'); loaded.show();"
                  "var found = W.find_window('kept frame'); out(found.label); out(loaded.label);");
        EXPECT_EQ(other.output, "kept frame\nresource frame\n");
        flush_events();
        EXPECT_TRUE(top_level_titled("resource frame"));
    }
    flush_events();
    EXPECT_FALSE(top_level_titled("resource frame"));
    EXPECT_TRUE(top_level_titled("kept frame"));
    kept->Destroy();
    frame->Destroy();
    flush_events();
}

// What the X server says of a frame the script sized, hid and showed.
TEST_F(ScriptWindowsTest, SizesAndMappingAsTheServerSeesThem)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "server frame", wxPoint(20, 20), wxSize(150, 90));
    expose("f", frame);
    auto settle = [] {
        for (int i = 0; i < 10; ++i)
        {
            flush_events();
            wxMilliSleep(20);
        }
    };
    auto server = [](const char* field) {
        return vindle_test::run("xwininfo -name 'server frame' | sed -n 's/^ *" + std::string(field) + ": *//p'");
    };
    EXPECT_EQ(run("f.show(); f.set_size(200, -1); out(f.shown);"), "true");
    settle();
    EXPECT_EQ(server("Width"), "200");
    EXPECT_EQ(server("Height"), "90");
    EXPECT_EQ(server("Map State"), "IsViewable");
    EXPECT_EQ(run("f.show(false); out(f.shown);"), "false");
    settle();
    EXPECT_EQ(server("Map State"), "IsUnMapped");
    frame->Destroy();
    flush_events();
}

TEST_F(ScriptWindowsTest, ScreenshotsOfAnUnobscuredWindow)
{
    wxInitAllImageHandlers();
    vindle_test::TempDir scratch;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "shot frame", wxPoint(40, 30), wxSize(120, 80));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(200, 30, 40));
    frame->Show();
    for (int i = 0; i < 20; ++i)
    {
        flush_events();
        wxMilliSleep(20);
    }
    expose("f", frame);
    const std::string shot = scratch.path + "/shot.png";
    EXPECT_EQ(run("f.save_screenshot('x.unknownext');"), "throws: No handler found for image name x.unknownext");
    EXPECT_EQ(run("try { f.save_screenshot('x.png', 5); } catch (e) { out(e.name + ' ' + e.message); }"),
              "TypeError parameter should be an Object or be omitted");
    EXPECT_EQ(run("f.save_screenshot('" + shot + "', { from_screen: false }); out('saved');"), "saved");
    const wxSize size = frame->GetSize();
    EXPECT_EQ(vindle_test::run("/usr/bin/identify -format '%w %h' '" + shot + "'"),
              std::to_string(size.x) + " " + std::to_string(size.y));
    // Flat colour throughout: against a reference of the panel's colour.
    const std::string reference = scratch.path + "/reference.png";
    vindle_test::run("/usr/bin/convert -size " + std::to_string(size.x) + "x" + std::to_string(size.y)
                     + " 'xc:rgb(200,30,40)' '" + reference + "'");
    int status = -1;
    const std::string differing =
        vindle_test::run_command("/usr/bin/compare -metric AE '" + shot + "' '" + reference + "' null: 2>&1", &status);
    EXPECT_EQ(differing, "0") << status;
    EXPECT_EQ(run("f.save_screenshot('" + scratch.path + "/missing/dir/x.png');"),
              "throws: Could not save image to " + scratch.path + "/missing/dir/x.png");
    frame->Destroy();
    flush_events();
}

TEST_F(ScriptWindowsTest, FindingWindowsAndResourceNames)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "finder frame");
    const int id = wxXmlResource::GetXRCID("ID_FOUND_PANEL");
    auto* panel = new wxPanel(frame, id, wxDefaultPosition, wxDefaultSize, 0, "found_panel");
    expose("f", frame);
    EXPECT_EQ(run("var W = System.Windows.Window, X = System.Windows.XmlResource;"
                  "out(X.get_id('ID_FOUND_PANEL') === X.get_id('ID_FOUND_PANEL'));"
                  "var a = f.find_xrc_window('ID_FOUND_PANEL');"
                  "out(a === f.find_window(X.get_id('ID_FOUND_PANEL')));"
                  "out(a === f.find_window('found_panel')); out(a === W.find_window('found_panel'));"
                  "out(a === W.find_xrc_window('ID_FOUND_PANEL'));"
                  "out(W.find_window('finder frame') === f); out(f.find_window('absent'));"),
              "true\ntrue\ntrue\ntrue\ntrue\ntrue\nnull");
    EXPECT_EQ(registry->get_window_object(panel)->get_window(), panel);
    // A missing folder too fails cleanly (the toolkit's loader would assert listing it).
    for (const char* file : {"/nonexistent/x.xrc", "/tmp/absent-scriptwindows-file.xrc"})
        EXPECT_EQ(run(std::string("System.Windows.XmlResource.load('") + file + "');"),
                  std::string("throws: failed to load file ") + file);
    EXPECT_EQ(run("System.Windows.XmlResource.unload('/nonexistent/x.xrc');"),
              "throws: failed to unload file /nonexistent/x.xrc");
    frame->Destroy();
    flush_events();
}

TEST_F(ScriptWindowsTest, ModalDialogReturnsTheEndCode)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "modal");
    expose("d", dialog);
    dialog->CallAfter([this] { run("d.end_modal(42);"); });
    EXPECT_EQ(run("var code = d.show_modal();"), "");
    EXPECT_EQ(run("out(code);"), "42");
    dialog->Destroy();
    flush_events();
}
} // namespace
